/*
 * Answers the taps of one room: stools that travel, pictures that step through lists, doors and
 * curtains that swap, monitors and lights that toggle, and a two-digit calendar. Taps come in
 * through the operations registered at the end, and most run their body inside guard under their
 * own name. The component's fields hold the state the next tap starts from. Stool travel takes
 * many frames, so StoolMove starts a sequence; the other handlers start none here.
 */
#include "game/rooms/ward/PatientWard.h"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

using rooms::playSound;

using rooms::required;

// Sound numbers of the room's sound manager.
constexpr int kCurtainSound = 13;
constexpr int kTvSound = 25;

// A monitor's trace and its beep go on and off together.
void toggleMonitor(engine::Animator& monitor) {
  // The beep follows the monitor's new state, not whether it was playing; a monitor with no
  // AudioSource on its object switches its trace alone.
  const bool on = !monitor.enabled();
  monitor.setEnabled(on);
  if (auto* beep = monitor.object().getComponent<engine::AudioSource>()) {
    if (on)
      beep->play();
    else
      beep->stop();
  }
}

void toggleActive(engine::SceneObject& o) {
  o.setActive(!o.activeSelf());
}

}  // namespace

// Both stools begin ready to sink, whatever the loaded down flags said. up and up1 keep their
// loaded values, and StoolMove_ looks at those first, so a stool loaded with up set rises before
// it sinks.
void PatientWard::start() {
  down = true;
  down1 = true;
  if (auto* kit = AssignAdIds_Kelpa::instance.get()) kit->LevelStart("Patient Ward Room Start");
}

void PatientWard::StoolMove(int StoolNumber) {
  startSequence(StoolMove_(StoolNumber));
}

engine::Sequence PatientWard::StoolMove_(int StoolNumber) {
  if (auto* sound = SoundManager::Instance.get()) sound->playClick();
  if (StoolNumber != 0 && StoolNumber != 1) co_return;
  // These refer to the component's own flags, so the flip after the trip is what the next tap
  // reads. Any number but 0 and 1 has ended above, after the click.
  bool& goUp = StoolNumber == 0 ? up : up1;
  bool& goDown = StoolNumber == 0 ? down : down1;
  const auto index = static_cast<std::size_t>(StoolNumber);
  if (index >= Stool.size() || !Stool[index]) {
    world().log().error("PatientWard: no stool " + std::to_string(StoolNumber));
    co_return;
  }
  // The sequence keeps its own Ref across the waits. The stool may be gone after one of them, so
  // it is tested again before y is taken afresh.
  const engine::Ref<engine::SceneObject> stool = Stool[index];
  // Each step follows the last frame; the stool stops at its bound rather than passing it, so a
  // long frame never sinks it out of sight.
  auto step = [this] { return kStoolSpeed * world().time().deltaTime; };
  // One step is taken per kStoolTick, sized by a single frame: with deltaTime 0.02 it is 50 ×
  // 0.02, about 1 unit, so the 34 units need about 34 ticks.
  if (goUp) {
    while (stool && stool->transform.localPosition.y < kStoolTop) {
      co_await engine::wait(kStoolTick);
      if (!stool) co_return;
      float& y = stool->transform.localPosition.y;
      y = std::min(kStoolTop, y + step());
    }
    // The flags turn only on arrival, so the direction holds for the whole trip. A stool already
    // at its bound skips the loop and just turns them.
    goUp = false;
    goDown = true;
  } else if (goDown) {
    while (stool && stool->transform.localPosition.y > kStoolBottom) {
      co_await engine::wait(kStoolTick);
      if (!stool) co_return;
      float& y = stool->transform.localPosition.y;
      y = std::max(kStoolBottom, y - step());
    }
    goDown = false;
    goUp = true;
  }
}

void PatientWard::TvScreenClicked() {
  guard(*this, "TvScreenClicked", [this] {
    playSound(kTvSound);
    rooms::showNext(required(Tv, "Tv"), Screens, screenIndex, "Screens", false);
  });
}

void PatientWard::HeartClicked() {
  guard(*this, "HeartClicked", [this] {
    rooms::showNext(required(_heart, "_heart"), Hearts, HeartIndex, "Hearts", false);
  });
}

void PatientWard::PlantClicked() {
  guard(*this, "PlantClicked", [this] {
    rooms::showNext(required(_Plant, "_Plant"), Plants, tempPlant, "Plants", false);
  });
}

void PatientWard::DoorClicked() {
  rooms::swapShown(required(DoorOpen, "PatientWard.DoorOpen"),
                   required(DoorClose, "PatientWard.DoorClose"));
}

void PatientWard::curtainClicked(const engine::Ref<engine::SceneObject>& open,
                                 const engine::Ref<engine::SceneObject>& close, const char* bed) {
  playSound(kCurtainSound);
  // The bed takes a character exactly while the closed picture shows.
  const bool wasClosed = rooms::swapShown(required(close, "the curtain's closed picture"),
                                          required(open, "the curtain's open picture"));
  // wasClosed is the state before the swap: true means the curtain has just been opened, so the
  // bed's box goes off.
  rooms::setBox(world(), bed, !wasClosed);
}

void PatientWard::Curtain1Clicked() {
  guard(*this, "Curtain1Clicked", [this] { curtainClicked(Curtain1Open, Curtain1Close, "Bed1"); });
}

void PatientWard::Curtain2Clicked() {
  guard(*this, "Curtain2Clicked", [this] { curtainClicked(Curtain2Open, Curtain2Close, "Bed2"); });
}

void PatientWard::HeartMachine1Clicked() {
  guard(*this, "HeartMachine1Clicked",
        [this] { toggleMonitor(required(heartMachine1, "heartMachine1")); });
}

void PatientWard::HeartMachine2Clicked() {
  guard(*this, "HeartMachine2Clicked",
        [this] { toggleMonitor(required(heartMachine2, "heartMachine2")); });
}

void PatientWard::PatientLightClicked() {
  guard(*this, "PatientLightClicked", [this] { toggleActive(required(ray1, "ray1")); });
}

void PatientWard::PatientLight2Clicked() {
  guard(*this, "PatientLight2Clicked", [this] { toggleActive(required(ray2, "ray2")); });
}

void PatientWard::CalenderClicked() {
  // The day goes up before guard is entered, so the tap counts even if the drawing fails.
  const int day = ++_tempNumber;
  guard(*this, "CalenderClicked", [this, day] {
    // Day 27 gives tens 2 and ones 27 - 20 = 7.
    const int tens = std::clamp(day / 10, 0, 3);
    required(CalenderOnce, "CalenderOnce").sprite =
        rooms::pictureOf(CalenderFigures, day - tens * 10, "CalenderFigures");
    required(CalenderTenth, "CalenderTenth").sprite =
        rooms::pictureOf(CalenderFigures, tens, "CalenderFigures");
    // 31 is still drawn; the field then goes to 0, so the next tap counts to 1 and shows 01.
    if (_tempNumber >= 31) _tempNumber = 0;
  });
}

// The texts are the names under which fields and operations are registered. StoolMove is listed
// rather than StoolMove_, since the sequence has to be started through startSequence.
SUNNY_REGISTER(PatientWard) {
  using P = PatientWard;
  engine::describe<P>("PatientWard")
      .field("Stool", &P::Stool)
      .field("Screens", &P::Screens)
      .field("Tv", &P::Tv)
      .field("Hearts", &P::Hearts)
      .field("_heart", &P::_heart)
      .field("DoorOpen", &P::DoorOpen)
      .field("DoorClose", &P::DoorClose)
      .field("Plants", &P::Plants)
      .field("_Plant", &P::_Plant)
      .field("Curtain1Open", &P::Curtain1Open)
      .field("Curtain1Close", &P::Curtain1Close)
      .field("heartMachine1", &P::heartMachine1)
      .field("ray1", &P::ray1)
      .field("Curtain2Open", &P::Curtain2Open)
      .field("Curtain2Close", &P::Curtain2Close)
      .field("heartMachine2", &P::heartMachine2)
      .field("ray2", &P::ray2)
      .field("CalenderFigures", &P::CalenderFigures)
      .field("CalenderOnce", &P::CalenderOnce)
      .field("CalenderTenth", &P::CalenderTenth)
      .field("up", &P::up)
      .field("down", &P::down)
      .field("up1", &P::up1)
      .field("down1", &P::down1)
      .field("screenIndex", &P::screenIndex)
      .field("HeartIndex", &P::HeartIndex)
      .field("tempPlant", &P::tempPlant)
      .field("_tempNumber", &P::_tempNumber)
      .op("StoolMove", &P::StoolMove)
      .op("TvScreenClicked", &P::TvScreenClicked)
      .op("HeartClicked", &P::HeartClicked)
      .op("DoorClicked", &P::DoorClicked)
      .op("PlantClicked", &P::PlantClicked)
      .op("Curtain1Clicked", &P::Curtain1Clicked)
      .op("Curtain2Clicked", &P::Curtain2Clicked)
      .op("HeartMachine1Clicked", &P::HeartMachine1Clicked)
      .op("HeartMachine2Clicked", &P::HeartMachine2Clicked)
      .op("PatientLightClicked", &P::PatientLightClicked)
      .op("PatientLight2Clicked", &P::PatientLight2Clicked)
      .op("CalenderClicked", &P::CalenderClicked);
}

}  // namespace game
