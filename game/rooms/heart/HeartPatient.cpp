/*
 * Runs the heart patient room's taps, which step through picture lists, swap paired objects and
 * switch machines together with their sound. The tap handlers mostly run inside guard and fetch
 * their references with required, while the bed methods test each reference and pass over an empty
 * one. The motor is moved by sequences that read the shared up and down flags, so the buttons
 * steer it by changing flags. BedTrigger records the sleeper's name, which HeadUp later uses to
 * bring that character back.
 */
#include "game/rooms/heart/HeartPatient.h"

#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

using rooms::playSound;

using rooms::required;

// Sound numbers of the room's sound manager.
constexpr int kLampSound = 2;
constexpr int kCabinSound = 10;
constexpr int kCurtainSound = 13;
constexpr int kTissueSound = 24;
// Tissues that stay out of the box at most; older ones go.
constexpr std::size_t kMaxTissues = 6;

// The instance is looked up on each call, and without a sound manager the click is simply silent.
void playClick() {
  if (auto* sound = SoundManager::Instance.get()) sound->playClick();
}

void credit(const char* name, float progress) {
  if (auto* achievements = AchievementUpdater::Instance.get()) achievements->Add(name, progress);
}

// Switches an animated machine and the sound on its object together.
template <class Anim>
void switchMachine(Anim& machine, bool on) {
  machine.setEnabled(on);
  // The template keyword is needed because the machine's type depends on Anim; without it the "<"
  // would be read as less-than. A machine without an audio source still switches, only silently.
  if (auto* audio = machine.object().template getComponent<engine::AudioSource>()) {
    if (on)
      audio->play();
    else
      audio->stop();
  }
}

}  // namespace

void HeartPatient::awake() {
  // An instance already registered is kept, so a second one does not take its place. The same test
  // is repeated in start.
  if (!_instance) _instance = ref<HeartPatient>();
}

void HeartPatient::start() {
  if (!_instance) _instance = ref<HeartPatient>();
  if (auto* kit = AssignAdIds_Kelpa::instance.get()) kit->LevelStart("Heart Patient Room Start");
}

void HeartPatient::WallSkaltonClicked() {
  // Credited outside the guarded body, so the progress counts even if the picture change below
  // fails.
  credit("skull", 10.0f);
  guard(*this, "WallSkaltonClicked", [this] {
    playClick();
    rooms::showNext(required(WallSkalton, "WallSkalton"), DancingSkelton, DancingSkaltonIndex,
                    "DancingSkelton", true);
  });
}

void HeartPatient::WallHeartClicked() {
  guard(*this, "WallHeartClicked", [this] {
    playSound(kLampSound);
    rooms::showNext(required(wallHeart, "wallHeart"), Hearts, HeartIndex, "Hearts", true);
  });
}

void HeartPatient::XrayLightClicked() {
  credit("x_rays", 50.0f);
  guard(*this, "XrayLightClicked", [this] {
    playSound(kLampSound);
    rooms::showNext(required(_light, "_light"), XrayLight, LightIndex, "XrayLight", false);
  });
}

void HeartPatient::XrayWallBtnClick() {
  guard(*this, "XrayWallBtnClick", [this] {
    playSound(kLampSound);
    // The right film is the one after the left, wrapping at the end. With four films, XrayIndex 1
    // gives films 1 and 2, and XrayIndex 3 equals last, so the pair is films 3 and 0.
    const int last = static_cast<int>(XrayBtns.size()) - 1;
    required(LeftBtn, "LeftBtn").sprite = rooms::pictureOf(XrayBtns, XrayIndex, "XrayBtns");
    required(RightBtn, "RightBtn").sprite =
        rooms::pictureOf(XrayBtns, XrayIndex == last ? 0 : XrayIndex + 1, "XrayBtns");
    XrayIndex = rooms::nextIndex(XrayIndex, XrayBtns.size());
  });
}

void HeartPatient::PlantClicked() {
  guard(*this, "PlantClicked", [this] {
    playSound(kLampSound);
    engine::Image& flower = required(Flower, "Flower");
    const engine::Sprite& first = rooms::pictureOf(Plant, 0, "Plant");
    // The picture on show is itself the state, so no index is kept. Anything other than the first
    // picture, even one not in the list, goes back to the first.
    flower.sprite = flower.sprite == first ? rooms::pictureOf(Plant, 1, "Plant") : first;
  });
}

void HeartPatient::DoorClicked() {
  guard(*this, "DoorClicked", [this] {
    playSound(kCabinSound);
    rooms::swapShown(required(OpenDoor, "OpenDoor"), required(CloseDoor, "CloseDoor"));
  });
}

void HeartPatient::HeartMachineClicked() {
  guard(*this, "HeartMachineClicked", [this] {
    engine::Animator& monitor = required(HeartMachine, "HeartMachine");
    // The animator's own enabled flag holds the on/off state, and switchMachine makes the sound
    // follow it.
    switchMachine(monitor, !monitor.enabled());
  });
}

void HeartPatient::CurtainClicked() {
  guard(*this, "CurtainClicked", [this] {
    playSound(kCurtainSound);
    const bool wasDrawn =
        rooms::swapShown(required(CurtonFull, "CurtonFull"), required(CurtonHalf, "CurtonHalf"));
    // The result of the swap goes straight to the bed's box, so the curtain and the bed change in
    // the same tap and cannot drift apart through a separate flag.
    rooms::setBox(world(), "Bed", wasDrawn);
  });
}

void HeartPatient::WalkingMachineClicked() {
  world().log().info("Called");
  playClick();
  guard(*this, "WalkingMachineClicked", [this] {
    engine::Animation& treadmill = required(WalkingMachine, "WalkingMachine");
    auto* audio = treadmill.object().getComponent<engine::AudioSource>();
    // Whether the clip is playing decides the direction, so a treadmill whose clip has ended by
    // itself is started by the next tap. treadmillRunning asks the same question and answers false
    // when no treadmill is set.
    if (treadmill.isPlaying(kTreadmillClip)) {
      treadmill.stop();
      if (audio) audio->stop();
    } else {
      treadmill.play(kTreadmillClip);
      if (audio) audio->play();
    }
  });
}

bool HeartPatient::treadmillRunning() const {
  return WalkingMachine && WalkingMachine->isPlaying(kTreadmillClip);
}

void HeartPatient::TissueBtnClicked() {
  guard(*this, "TissueBtnClicked", [this] {
    playSound(kTissueSound);
    engine::SceneObject& box = required(tissueParent, "tissueParent");
    engine::SceneObject& tissue =
        rooms::printOnto(world(), required(TissuePrefab, "TissuePrefab"), box, kMaxTissues);
    tissue.transform.localPosition = {1.0f, -48.4f, 0.0f};
    tempTissue = tissue.shared_from_this();
    // The button is disabled only once the tissue exists, so a failure above leaves it usable. The
    // call scheduled next enables it again after one second.
    if (auto* button = rooms::nearestButton(&box)) button->setEnabled(false);
    invoke("EnableBtnAgain", 1.0);
  });
}

void HeartPatient::EnableBtnAgain() {
  if (auto* button = rooms::nearestButton(tissueParent.get())) button->setEnabled(true);
  // tempTissue refers to the newest tissue only, and it may be empty if none was pulled or the
  // object has gone.
  if (tempTissue)
    if (auto* anim = tempTissue->getComponent<engine::Animation>()) anim->setEnabled(false);
}

void HeartPatient::UpbtnClicked() {
  up = true;
  // Clearing the opposite flag makes a running descent end at its next loop test. DownBtnClicked
  // does the same to a climb.
  down = false;
  startSequence(MovingUp());
}

void HeartPatient::DownBtnClicked() {
  down = true;
  up = false;
  startSequence(MovingDown());
}

// The sequences are not cancelled here; they end when their loop next reads the flags. One that is
// already waiting still makes its last step of 2.
void HeartPatient::StopMovement() {
  up = false;
  down = false;
}

engine::Sequence HeartPatient::MovingUp() {
  // The limit is tested before the step, so the motor can pass it by less than one step. From
  // -1.2, 110 steps reach 218.8, which is still below 220, and one more ends at 220.8.
  while (up && motor && motor->transform.localPosition.y < kMotorTop) {
    co_await engine::wait(kMotorTick);
    // The motor may have been destroyed during the wait, so the loop's earlier test no longer
    // vouches for it.
    if (!motor) co_return;
    motor->transform.localPosition.y += kMotorStep;
  }
}

engine::Sequence HeartPatient::MovingDown() {
  // Mirrors the climb: from 0 the motor is above -1.2, so it steps to -2 and then stops.
  while (down && motor && motor->transform.localPosition.y > kMotorBottom) {
    co_await engine::wait(kMotorTick);
    if (!motor) co_return;
    motor->transform.localPosition.y -= kMotorStep;
  }
}

void HeartPatient::LeftRightClicked(int index) {
  guard(*this, "LeftRightClicked", [this, index] {
    // Index 1 sends 2 to the animator, and every other index sends 1.
    required(leftRightAnimation, "leftRightAnimation").setInteger("Move", index == 1 ? 2 : 1);
  });
}

void HeartPatient::BedTrigger(const std::string& _CharName) {
  if (Blanket) Blanket->setActive(true);
  if (SleepingHead) SleepingHead->object().setActive(true);
  if (_CharName != "Boy1") {
    world().log().info("Character Not Matched");
    return;
  }
  SleepingCharName = _CharName;
  // Picture 14 needs at least fifteen entries in Heads; with fewer, ChangeHeadSprites logs an
  // error and keeps the present picture.
  ChangeHeadSprites(14);
}

void HeartPatient::ChangeHeadSprites(int _num) {
  if (!SleepingHead) return;
  // The size is cast to int so that the comparison stays signed. After this test the index is
  // known to be non-negative, which makes the cast to size_t below harmless.
  if (_num < 0 || _num >= static_cast<int>(Heads.size())) {
    world().log().error("HeartPatient: no head picture " + std::to_string(_num));
    return;
  }
  SleepingHead->sprite = Heads[static_cast<std::size_t>(_num)];
  // Called after the picture is set, so that the size follows the new picture and not the old one.
  SleepingHead->setNativeSize();
}

void HeartPatient::HeadUp() {
  if (SleepingHead) SleepingHead->object().setActive(false);
  if (Blanket) Blanket->setActive(false);
  for (const auto& c : Characters) {
    if (!c || c->name != SleepingCharName) continue;
    // The character is moved before it is shown, so it does not appear at its old place. Only x
    // changes, and the loop goes on, so every character with the recorded name comes back.
    c->transform.localPosition.x = -700.0f;
    c->setActive(true);
  }
}

SUNNY_REGISTER(HeartPatient) {
  using H = HeartPatient;
  // The registered names are plain strings, so renaming a member in C++ does not rename it here.
  // MovingUp, MovingDown and treadmillRunning are not registered as ops.
  engine::describe<H>("HeartPatient")
      .field("DancingSkelton", &H::DancingSkelton)
      .field("WallSkalton", &H::WallSkalton)
      .field("Hearts", &H::Hearts)
      .field("wallHeart", &H::wallHeart)
      .field("XrayBtns", &H::XrayBtns)
      .field("LeftBtn", &H::LeftBtn)
      .field("RightBtn", &H::RightBtn)
      .field("XrayLight", &H::XrayLight)
      .field("_light", &H::_light)
      .field("Plant", &H::Plant)
      .field("Flower", &H::Flower)
      .field("OpenDoor", &H::OpenDoor)
      .field("CloseDoor", &H::CloseDoor)
      .field("CurtonHalf", &H::CurtonHalf)
      .field("CurtonFull", &H::CurtonFull)
      .field("HeartMachine", &H::HeartMachine)
      .field("WalkingMachine", &H::WalkingMachine)
      .required()
      .field("Blanket", &H::Blanket)
      .field("SleepingHead", &H::SleepingHead)
      .field("Heads", &H::Heads)
      .field("Characters", &H::Characters)
      .field("TissuePrefab", &H::TissuePrefab)
      .field("tissueParent", &H::tissueParent)
      .field("motor", &H::motor)
      .field("leftRightAnimation", &H::leftRightAnimation)
      .field("Skelton", &H::Skelton)
      .field("DancingSkaltonIndex", &H::DancingSkaltonIndex)
      .field("HeartIndex", &H::HeartIndex)
      .field("XrayIndex", &H::XrayIndex)
      .field("LightIndex", &H::LightIndex)
      .field("SleepingCharName", &H::SleepingCharName)
      .field("tempTissue", &H::tempTissue)
      .field("up", &H::up)
      .field("down", &H::down)
      .op("WallSkaltonClicked", &H::WallSkaltonClicked)
      .op("WallHeartClicked", &H::WallHeartClicked)
      .op("XrayWallBtnClick", &H::XrayWallBtnClick)
      .op("XrayLightClicked", &H::XrayLightClicked)
      .op("PlantClicked", &H::PlantClicked)
      .op("DoorClicked", &H::DoorClicked)
      .op("HeartMachineClicked", &H::HeartMachineClicked)
      .op("CurtainClicked", &H::CurtainClicked)
      .op("TissueBtnClicked", &H::TissueBtnClicked)
      .op("EnableBtnAgain", &H::EnableBtnAgain)
      .op("UpbtnClicked", &H::UpbtnClicked)
      .op("DownBtnClicked", &H::DownBtnClicked)
      .op("StopMovement", &H::StopMovement)
      .op("LeftRightClicked", &H::LeftRightClicked)
      .op("WalkingMachineClicked", &H::WalkingMachineClicked)
      .op("BedTrigger", &H::BedTrigger)
      .op("ChangeHeadSprites", &H::ChangeHeadSprites)
      .op("HeadUp", &H::HeadUp);
}

}  // namespace game
