/*
 * Runs the ward's tap toys, whose state lives either in an index field or in the scene itself: the
 * current sprite, a playing animation, an animator integer. Most handlers run inside guard and
 * fetch their references through required. The phone and the coffee machine switch their button
 * off and get it back from a delayed call, while the tap starts sequences that fade the basin in
 * or out. The curtain is shared with BedCollider, which draws it through CurtainClicked when a
 * mother lies down, opens it the same way after the birth and then calls BabyBornSettings.
 */
#include "game/rooms/gayni/Gayni.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rooms/gayni/BedCollider.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

// Sound numbers of the room's sound manager.
constexpr int kTelephoneSound = 1;
// Shared by the wall lamp and the wall picture.
constexpr int kLampSound = 2;
constexpr int kCoffeeSound = 5;
constexpr int kCabinSound = 10;

// Water alpha moves in tenths; rounding keeps ten steps from 0 to 1 exact.
float stepAlpha(float alpha, float by) {
  // For example 0.3 + 0.1 rounds to 4 tenths and gives 0.4, while 1.0 + 0.1 gives 1.1 and is
  // clamped to 1. Reaching exactly 0 or 1 is what ends the fade loops.
  return std::clamp(std::round((alpha + by) * 10.0f) / 10.0f, 0.0f, 1.0f);
}

using rooms::nextIndex;
using rooms::pictureOf;
using rooms::playSound;
using rooms::required;
using rooms::setBox;
using rooms::stopSound;

}  // namespace

void Gayni::start() {
  // The first ward keeps the slot; a later one takes it only when the reference reads as null.
  if (!_instance) _instance = ref<Gayni>();
  if (auto* kit = AssignAdIds_Kelpa::instance.get()) kit->LevelStart("Gayni Room Start");
}

void Gayni::WallLightClicked() {
  guard(*this, "WallLightClicked", [this] {
    engine::Image& lamp = required(WallLamp, "WallLamp");
    lamp.setEnabled(true);
    playSound(kLampSound);
    // The index names the picture for this tap and is moved on afterwards, so from 0 the first tap
    // shows picture 0.
    lamp.sprite = pictureOf(WallLight, lampIndex, "WallLight");
    lampIndex = nextIndex(lampIndex, WallLight.size());
  });
}

void Gayni::wallImageClicked() {
  guard(*this, "wallImageClicked", [this] {
    playSound(kLampSound);
    engine::Image& pic = required(Pic, "Pic");
    // The sprite itself is the toggle: picture 0 turns into 1, and a different sprite, even one
    // outside the list, turns into 0. Entry 0 has already been fetched through pictureOf by the
    // time WallPic[0] is read.
    pic.sprite = pic.sprite == pictureOf(WallPic, 0, "WallPic") ? pictureOf(WallPic, 1, "WallPic")
                                                                : WallPic[0];
  });
}

void Gayni::PlantClick() {
  guard(*this, "PlantClick", [this] {
    required(Flower, "Flower").sprite = pictureOf(flowers, tempFlowerIndex, "flowers");
    tempFlowerIndex = nextIndex(tempFlowerIndex, flowers.size());
  });
}

void Gayni::TelePhoneClicked() {
  guard(*this, "TelePhoneClicked", [this] {
    playSound(kTelephoneSound);
    engine::Animator& phone = required(TelePhone, "TelePhone");
    phone.play("TelePhoneRing");
    // Stays off until TelephoneBtnEnabled runs a second later, so taps during the ring do not
    // schedule further calls.
    if (auto* button = phone.object().getComponent<engine::Button>()) button->setEnabled(false);
    invoke("TelephoneBtnEnabled", 1.0);
  });
}

void Gayni::TelephoneBtnEnabled() {
  guard(*this, "TelephoneBtnEnabled", [this] {
    if (auto* button = required(TelePhone, "TelePhone").object().getComponent<engine::Button>())
      button->setEnabled(true);
    stopSound();
  });
}

void Gayni::WaterOnClicked() {
  engine::Image& stream = rooms::required(WaterFromTap, "Gayni.WaterFromTap");
  if (auto* running = stream.object().getComponent<engine::AudioSource>()) running->play();
  // Drains stop before the fill starts; with both running, one would raise the alpha while the
  // other lowers it, and the loops might not end.
  for (auto handle : drainingOut_) stopSequence(handle);
  drainingOut_.clear();
  // A second tap adds another fill beside a running one, so the handles are collected in a list
  // for WaterOffClicked to stop together.
  fillingIn_.push_back(startSequence(WaterFlow()));
}

void Gayni::WaterOffClicked() {
  engine::Image& stream = rooms::required(WaterFromTap, "Gayni.WaterFromTap");
  if (auto* running = stream.object().getComponent<engine::AudioSource>()) running->stop();
  // The mirror of WaterOnClicked: pending fills are stopped first, then the drain starts from the
  // level they reached.
  for (auto handle : fillingIn_) stopSequence(handle);
  fillingIn_.clear();
  drainingOut_.push_back(startSequence(WaterFlowOff()));
}

engine::Sequence Gayni::WaterFlow() {
  if (WaterFromTap) WaterFromTap->setEnabled(true);
  co_await engine::wait(0.1);
  while (Water && Water->color.a < 1.0f) {
    const float alpha = stepAlpha(Water->color.a, 0.1f);
    Water->color = {1.0f, 1.0f, 1.0f, alpha};
    // The bubbles run one step ahead of the water: water at 0.3 puts them at 0.4, and both end at
    // 1.
    for (const auto& bubble : Bubbles)
      if (bubble) bubble->color = {1.0f, 1.0f, 1.0f, stepAlpha(alpha, 0.1f)};
    co_await engine::wait(0.1);
  }
  world().log().info("Done");
}

// Hides the stream at once, then lowers the basin by a tenth every 0.1 seconds until it is empty.
engine::Sequence Gayni::WaterFlowOff() {
  if (WaterFromTap) WaterFromTap->setEnabled(false);
  co_await engine::wait(0.1);
  while (Water && Water->color.a > 0.0f) {
    const float alpha = stepAlpha(Water->color.a, -0.1f);
    Water->color = {1.0f, 1.0f, 1.0f, alpha};
    // Here too the bubbles lead: they reach 0 while the water is still at 0.1.
    for (const auto& bubble : Bubbles)
      if (bubble) bubble->color = {1.0f, 1.0f, 1.0f, stepAlpha(alpha, -0.1f)};
    co_await engine::wait(0.1);
  }
}

void Gayni::CabinDoorClicked(int Index) {
  guard(*this, "CabinDoorClicked", [this, Index] {
    playSound(kCabinSound);
    // Only 1 means the left door; other values work the right one.
    if (Index == 1)
      rooms::swapShown(required(CabinCloseDoorL, "CabinCloseDoorL"),
                       required(CabinOpenDoorL, "CabinOpenDoorL"));
    else
      rooms::swapShown(required(CabinCloseDoorR, "CabinCloseDoorR"),
                       required(CabinOpenDoorR, "CabinOpenDoorR"));
  });
}

void Gayni::Jula1Clicked() {
  guard(*this, "Jula1Clicked", [this] {
    engine::Image& toy = required(Toy1, "Toy1");
    // The same two-picture toggle as the wall picture, with the shown sprite as its state.
    toy.sprite =
        toy.sprite == pictureOf(Deco1, 0, "Deco1") ? pictureOf(Deco1, 1, "Deco1") : Deco1[0];
  });
}

void Gayni::Jula2Click() {
  guard(*this, "Jula2Click", [this] {
    required(Toy2, "Toy2").sprite = pictureOf(Deco2, tempToyIndex, "Deco2");
    tempToyIndex = nextIndex(tempToyIndex, Deco2.size());
  });
}

void Gayni::PlayJullaAnimation() {
  guard(*this, "PlayJullaAnimation", [this] {
    engine::Animation& swing = required(JullaAnim, "JullaAnim");
    if (swing.isPlaying())
      swing.stop();
    else
      swing.play();
  });
}

void Gayni::HeartMachineClicked() {
  guard(*this, "HeartMachineClicked", [this] {
    engine::Animation& trace = required(LineAnimation, "LineAnimation");
    auto* beep = trace.object().getComponent<engine::AudioSource>();
    // Read once, before the trace is changed, so that the beep, the trace and the light all follow
    // the same value.
    const bool on = !trace.isPlaying();
    if (on) {
      if (beep) beep->play();
      trace.play();
    } else {
      if (beep) beep->stop();
      trace.stop();
    }
    required(LightAnimator, "LightAnimator").setBool("On", on);
  });
}

void Gayni::PatientLightClicked() {
  guard(*this, "PatientLightClicked", [this] {
    engine::SceneObject& light = required(Patientlight, "Patientlight");
    // The light object alone decides the state; the animator's integer is written to follow it and
    // is not read back.
    const bool on = !light.activeInHierarchy();
    light.setActive(on);
    required(PatientlightAnim, "PatientlightAnim").setInteger("LightOn", on ? 1 : 2);
  });
}

int Gayni::curtainMove() const {
  // Without an animator this gives 0, so curtainDrawn reads false.
  return CurtainAnim ? CurtainAnim->getInteger("Move") : 0;
}

void Gayni::CurtainClicked() {
  guard(*this, "CurtainClicked", [this] {
    engine::Animator& curtain = required(CurtainAnim, "CurtainAnim");
    // A drawn curtain (1) goes to 2. Everything else goes to 1, so a tap on a curtain still at the
    // room's starting value draws it.
    const int move = curtain.getInteger("Move");
    if (move == 1) {
      curtain.setInteger("Move", 2);
      chk_bed = true;
      // Pulled aside: the bed takes a character again, unless one already lies in it.
      auto* beds = BedCollider::_instance.get();
      // After a birth the mother still lies under the blanket, so the box stays off here and
      // BedCollider::HeadUp turns it on when she gets up. A missing bed script or blanket counts
      // as an empty bed.
      const bool taken = beds && beds->Blanket && beds->Blanket->activeSelf();
      if (!taken) setBox(world(), "Bed1", true);
    } else {
      curtain.setInteger("Move", 1);
      // A curtain drawn from its starting value leaves the flag as it was.
      if (move == 2) chk_bed = false;
      // The bed takes nobody while the curtain is drawn.
      setBox(world(), "Bed1", false);
    }
  });
}

void Gayni::DoorClicked() {
  guard(*this, "DoorClicked", [this] {
    rooms::swapShown(required(OpenDoor, "OpenDoor"), required(CloseDoor, "CloseDoor"));
  });
}

void Gayni::CoffeeMachineClicked() {
  guard(*this, "CoffeeMachineClicked", [this] {
    playSound(kCoffeeSound);
    engine::Image& coffee = required(CoffeeLayer, "CoffeeLayer");
    // The button sits two levels above the coffee layer. If either level is missing, only the
    // button step is skipped and the coffee still pours.
    engine::SceneObject* machine =
        coffee.object().parent() ? coffee.object().parent()->parent() : nullptr;
    if (auto* button = machine ? machine->getComponent<engine::Button>() : nullptr)
      button->setEnabled(false);
    coffee.setEnabled(true);
    // The coffee shows for one second, until CoffeeMachineBtnEnabled hides it and stops the sound.
    invoke("CoffeeMachineBtnEnabled", 1.0);
  });
}

void Gayni::CoffeeMachineBtnEnabled() {
  guard(*this, "CoffeeMachineBtnEnabled", [this] {
    stopSound();
    engine::Image& coffee = required(CoffeeLayer, "CoffeeLayer");
    // The same climb as in CoffeeMachineClicked, so the button switched off there is the one that
    // comes back; a change to the hierarchy has to be followed in both.
    engine::SceneObject* machine =
        coffee.object().parent() ? coffee.object().parent()->parent() : nullptr;
    if (auto* button = machine ? machine->getComponent<engine::Button>() : nullptr)
      button->setEnabled(true);
    coffee.setEnabled(false);
  });
}

void Gayni::BabyBornSettings() {
  // There is one baby object for all births: a later birth moves it under BornPosition again
  // instead of making another. It is activated last, once parent and position are set, so a hidden
  // baby does not appear at its old place.
  engine::SceneObject& newborn = required(baby, "Gayni.baby");
  newborn.setParent(&required(BornPosition, "Gayni.BornPosition"));
  newborn.setPosition({0.0f, 0.0f, 0.0f});
  newborn.setActive(true);
}

// TelephoneBtnEnabled and CoffeeMachineBtnEnabled are also passed to invoke as strings, so a
// rename has to change both spellings. Water and Bubbles are not marked required, which fits the
// null checks in the fades.
SUNNY_REGISTER(Gayni) {
  engine::describe<Gayni>("Gayni")
      .field("WallLight", &Gayni::WallLight)
      .field("WallLamp", &Gayni::WallLamp)
      .required()
      .field("flowers", &Gayni::flowers)
      .field("Flower", &Gayni::Flower)
      .required()
      .field("WaterFromTap", &Gayni::WaterFromTap)
      .required()
      .field("Water", &Gayni::Water)
      .field("Bubbles", &Gayni::Bubbles)
      .field("TelePhone", &Gayni::TelePhone)
      .required()
      .field("CabinOpenDoorL", &Gayni::CabinOpenDoorL)
      .required()
      .field("CabinCloseDoorL", &Gayni::CabinCloseDoorL)
      .required()
      .field("CabinOpenDoorR", &Gayni::CabinOpenDoorR)
      .required()
      .field("CabinCloseDoorR", &Gayni::CabinCloseDoorR)
      .required()
      .field("LineAnimation", &Gayni::LineAnimation)
      .required()
      .field("LightAnimator", &Gayni::LightAnimator)
      .required()
      .field("Patientlight", &Gayni::Patientlight)
      .required()
      .field("PatientlightAnim", &Gayni::PatientlightAnim)
      .required()
      .field("CurtainAnim", &Gayni::CurtainAnim)
      .required()
      .field("CoffeeLayer", &Gayni::CoffeeLayer)
      .required()
      .field("WallPic", &Gayni::WallPic)
      .field("Pic", &Gayni::Pic)
      .required()
      .field("Deco1", &Gayni::Deco1)
      .field("Deco2", &Gayni::Deco2)
      .field("Toy1", &Gayni::Toy1)
      .required()
      .field("Toy2", &Gayni::Toy2)
      .required()
      .field("JullaAnim", &Gayni::JullaAnim)
      .required()
      .field("baby", &Gayni::baby)
      .required()
      .field("BornPosition", &Gayni::BornPosition)
      .required()
      .field("OpenDoor", &Gayni::OpenDoor)
      .required()
      .field("CloseDoor", &Gayni::CloseDoor)
      .required()
      .field("chk_bed", &Gayni::chk_bed)
      .field("lampIndex", &Gayni::lampIndex)
      .field("tempFlowerIndex", &Gayni::tempFlowerIndex)
      .field("tempToyIndex", &Gayni::tempToyIndex)
      .op("WallLightClicked", &Gayni::WallLightClicked)
      .op("wallImageClicked", &Gayni::wallImageClicked)
      .op("PlantClick", &Gayni::PlantClick)
      .op("TelePhoneClicked", &Gayni::TelePhoneClicked)
      .op("TelephoneBtnEnabled", &Gayni::TelephoneBtnEnabled)
      .op("WaterOnClicked", &Gayni::WaterOnClicked)
      .op("WaterOffClicked", &Gayni::WaterOffClicked)
      .op("CabinDoorClicked", &Gayni::CabinDoorClicked)
      .op("Jula1Clicked", &Gayni::Jula1Clicked)
      .op("Jula2Click", &Gayni::Jula2Click)
      .op("PlayJullaAnimation", &Gayni::PlayJullaAnimation)
      .op("HeartMachineClicked", &Gayni::HeartMachineClicked)
      .op("PatientLightClicked", &Gayni::PatientLightClicked)
      .op("CurtainClicked", &Gayni::CurtainClicked)
      .op("DoorClicked", &Gayni::DoorClicked)
      .op("CoffeeMachineClicked", &Gayni::CoffeeMachineClicked)
      .op("CoffeeMachineBtnEnabled", &Gayni::CoffeeMachineBtnEnabled)
      .op("BabyBornSettings", &Gayni::BabyBornSettings);
}

}  // namespace game
