/*
 * Runs the flower shop's clickable things, each through its own handler. Lamps toggle an image and
 * doors swap an open object for a closed one, both picked by a number that starts at 1. The tap
 * chooses a strong or weak stream from a running count, disables its own button and schedules
 * DisableWateralayer(), which ends the water and gives the button back.
 */
#include "game/rooms/flowershop/FlowerShop.h"

#include <array>
#include <stdexcept>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

using rooms::playSound;
constexpr int kLampSound = 2;
constexpr int kPouringSound = 5;
constexpr int kCabinDoorSound = 10;

// An image that is not set in the room is skipped, so the water still works with parts of it
// missing.
void showImage(const engine::Ref<engine::Image>& image, bool on) {
  if (image) image->setEnabled(on);
}

void setPlaying(const engine::Ref<engine::ParticleSystem>& effect, bool on) {
  if (!effect) return;
  if (on)
    effect->play();
  else
    effect->stop();
}
}  // namespace

void FlowerShop::start() {
  if (auto* ads = AssignAdIds_Kelpa::instance.get()) ads->LevelStart("Flower Shop Room Start");
}

void FlowerShop::LightClicked(int _num) {
  guard(*this, "LightClicked", [&] {
    playSound(kLampSound);
    const std::array<const engine::Ref<engine::Image>*, 3> lights = {&Light1, &Light2, &Light3};
    // Checked after the sound, so a number outside 1 to 3 still clicks but changes no lamp. Number
    // 3 uses lights[2].
    if (_num < 1 || _num > 3) return;
    LightController(&rooms::required(*lights[static_cast<std::size_t>(_num - 1)],
                                     "Light" + std::to_string(_num)));
  });
}

// The image's enabled flag is the lamp's only state, so calling this twice restores it.
void FlowerShop::LightController(engine::Image* _temp) {
  guard(*this, "LightController", [&] {
    if (!_temp) throw std::runtime_error("no light given");
    _temp->setEnabled(!_temp->enabled());
  });
}

void FlowerShop::WaterTapClicked() {
  ++tapClicked;
  playSound(kPouringSound);
  // The count is raised first: the fourth tap compares 4 < 5 and runs strong, the fifth compares 5
  // < 5 and runs weak.
  const bool strong = tapClicked < kWeakFromTap;
  // Both streams are set on every tap, since the one not chosen may still be enabled from an
  // earlier tap.
  showImage(FullWater, strong);
  setPlaying(Full, strong);
  showImage(HalfWater, !strong);
  setPlaying(Half, !strong);
  showImage(WaterLayer, true);
  // The water runs for a second; the tap waits for it.
  if (Tap) Tap->setEnabled(false);
  invoke("DisableWateralayer", 1.0);
}

// Stops both effects without asking which one ran. FullWater and HalfWater keep their state until
// the next tap sets them.
void FlowerShop::DisableWateralayer() {
  if (Tap) Tap->setEnabled(true);
  showImage(WaterLayer, false);
  setPlaying(Half, false);
  setPlaying(Full, false);
  if (auto* sound = SoundManager::Instance.get()) sound->StopSound();
}

void FlowerShop::DoorClicked(int DoorNumber) {
  guard(*this, "DoorClicked", [&] {
    playSound(kCabinDoorSound);
    const std::array<const engine::Ref<engine::SceneObject>*, 4> open = {&OpenDoor1, &OpenDoor2,
                                                                         &OpenDoor3, &OpenDoor4};
    const std::array<const engine::Ref<engine::SceneObject>*, 4> closed = {
        &CloseDoor1, &CloseDoor2, &CloseDoor3, &CloseDoor4};
    // The door sound has already played by now; an unknown number is logged and moves nothing.
    if (DoorNumber < 1 || DoorNumber > 4) {
      world().log().info("Door Not Matched");
      return;
    }
    const auto i = static_cast<std::size_t>(DoorNumber - 1);
    engine::SceneObject* opened = open[i]->get();
    engine::SceneObject* shut = closed[i]->get();
    // Both halves are checked before the swap, so a door with one half missing stays as it was.
    if (!opened || !shut)
      throw std::runtime_error("door " + std::to_string(DoorNumber) + " is not set");
    rooms::swapShown(*opened, *shut);
  });
}

SUNNY_REGISTER(FlowerShop) {
  using F = FlowerShop;
  // WaterTapClicked schedules DisableWateralayer by this string, so the two spellings must stay
  // the same.
  engine::describe<F>("FlowerShop")
      .field("Light1", &F::Light1)
      .field("Light2", &F::Light2)
      .field("Light3", &F::Light3)
      .field("OpenDoor1", &F::OpenDoor1)
      .field("OpenDoor2", &F::OpenDoor2)
      .field("OpenDoor3", &F::OpenDoor3)
      .field("OpenDoor4", &F::OpenDoor4)
      .field("CloseDoor1", &F::CloseDoor1)
      .field("CloseDoor2", &F::CloseDoor2)
      .field("CloseDoor3", &F::CloseDoor3)
      .field("CloseDoor4", &F::CloseDoor4)
      .field("WaterLayer", &F::WaterLayer)
      .field("FullWater", &F::FullWater)
      .field("HalfWater", &F::HalfWater)
      .field("Full", &F::Full)
      .field("Half", &F::Half)
      .field("Tap", &F::Tap)
      .field("tapClicked", &F::tapClicked)
      .op("LightClicked", &F::LightClicked)
      .op("WaterTapClicked", &F::WaterTapClicked)
      .op("DisableWateralayer", &F::DisableWateralayer)
      .op("DoorClicked", &F::DoorClicked);
}

}  // namespace game
