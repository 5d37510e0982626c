/*
 * Runs the room's door, oven, coffee machine and juicer, where a click changes pictures, animation
 * or sound at once and later code finishes the job. The door and the coffee machine switch their
 * own button off and have a delayed op switch it on again. The juicer keeps its state in
 * juicerPlay: a click flips it, the running JuiceRotate notices at its next turn and calls
 * stopJuicer to colour the juice and clear the jug. OvenItemController reaches the live room
 * through _instance and works the oven door with the same toggle a click uses.
 */
#include "game/rooms/cafeteria/Cafeteria.h"

#include <stdexcept>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

using rooms::required;

constexpr double kDoorLockSeconds = 2.0;
constexpr double kCoffeeSeconds = 1.0;
constexpr double kJuiceFlipSeconds = 0.1;

// The indicator fields are not marked required in the registration, so an unset one is skipped
// here.
void setActive(const engine::Ref<engine::Image>& image, bool active) {
  if (image) image->object().setActive(active);
}

}  // namespace

void Cafeteria::awake() {
  // The first live cafeteria keeps the place; one of a closed room reads as none.
  if (!_instance) _instance = ref<Cafeteria>();
}

void Cafeteria::start() {
  if (auto* ads = AssignAdIds_Kelpa::instance.get()) ads->LevelStart("Cafeteria Room Start");
  if (!world().store().hasKey(kFirstTimeKey)) world().store().setInt(kFirstTimeKey, 0);
  // Takes the place if the cafeteria that held it during awake is gone by now.
  if (!_instance) _instance = ref<Cafeteria>();
}

engine::Button* Cafeteria::doorButton() const {
  return required(MainDoor, "MainDoor").object().getComponentInChildren<engine::Button>();
}

void Cafeteria::MainDoorClicked() {
  guard(*this, "MainDoorClicked", [this] {
    required(MainDoor, "MainDoor").play();
    if (auto* button = doorButton()) button->interactable = false;
    // The button stays off for these two seconds, so another click on it cannot restart the
    // animation or queue a second unlock.
    invoke("DoorBtnEnabled", kDoorLockSeconds);
  });
}

void Cafeteria::DoorBtnEnabled() {
  // This runs two seconds after the click, when the door may be gone; unlike in the click itself,
  // that is passed over quietly.
  if (!MainDoor) return;
  if (auto* button = doorButton()) button->interactable = true;
}

void Cafeteria::OvenBtnController() {
  if (auto* sound = SoundManager::Instance.get()) sound->playClick();
  guard(*this, "OvenBtnController", [this] {
    engine::Image& closed = required(OvenDoorClose, "OvenDoorClose");
    engine::Image& open = required(OvenDooropen, "OvenDooropen");
    // The closed door's picture alone decides the direction, while ovenOpen() reads the open one,
    // so the two must change together.
    if (closed.enabled()) {
      closed.setEnabled(false);
      open.setEnabled(true);
      // Opening puts the light out. Closing leaves it alone, because OvenItemController lights it
      // just before it closes the door on an item.
      required(OvenLight, "OvenLight").setEnabled(false);
      engine::Store& store = world().store();
      const int clicked = store.getInt(kFirstTimeKey);
      // The stored count goes from 0 to 1 at the first opening and stays there, so the indicator
      // appears for that opening and later ones hide it.
      if (clicked != 0) {
        setActive(OvenitemIndicator, false);
      } else {
        store.setInt(kFirstTimeKey, clicked + 1);
        setActive(OvenitemIndicator, true);
      }
    } else {
      closed.setEnabled(true);
      open.setEnabled(false);
      setActive(OvenitemIndicator, false);
    }
  });
}

// Climbs from CoffeeLayer to its parent and then to the machine. A missing link or button ends in
// the throw, so callers use the result without a null test.
engine::Button* Cafeteria::coffeeButton() const {
  engine::SceneObject* parent = required(CoffeeLayer, "CoffeeLayer").object().parent();
  engine::SceneObject* machine = parent ? parent->parent() : nullptr;
  engine::Button* button = machine ? machine->getComponent<engine::Button>() : nullptr;
  if (!button)
    throw std::runtime_error("the coffee machine (CoffeeLayer's grandparent) has no button");
  return button;
}

void Cafeteria::CoffeeMachineClicked() {
  guard(*this, "CoffeeMachineClicked", [this] {
    // Comes first because it can throw: with no button found, the layer is not shown and no
    // delayed call is queued.
    coffeeButton()->interactable = false;
    required(CoffeeLayer, "CoffeeLayer").setEnabled(true);
    invoke("CoffeeMachineBtnEnabled", kCoffeeSeconds);
  });
}

// Undoes the click one second later: the button works again and the coffee layer is hidden.
void Cafeteria::CoffeeMachineBtnEnabled() {
  guard(*this, "CoffeeMachineBtnEnabled", [this] {
    coffeeButton()->interactable = true;
    required(CoffeeLayer, "CoffeeLayer").setEnabled(false);
  });
}

void Cafeteria::JuicerBtnCliked() {
  // Kept because juicerPlay already holds the new state when the guarded part runs, which needs
  // the old one to choose between stop and start.
  const bool wasRunning = juicerPlay;
  juicerPlay = !juicerPlay;
  guard(*this, "JuicerBtnCliked", [this, wasRunning] {
    // Switching off only ends the animation and the sound here. JuiceRotate sees juicerPlay false
    // at its next loop test, about 0.2 seconds later at most, and does the squeezing.
    if (wasRunning) {
      required(JuicerBtn, "JuicerBtn").setInteger("Click", 2);
      required(JuicerSound, "JuicerSound").stop();
    } else {
      if (auto* achievements = AchievementUpdater::Instance.get())
        achievements->Add("juice", 10.0f);
      required(JuicerSound, "JuicerSound").play();
      required(JuicerBtn, "JuicerBtn").setInteger("Click", 1);
      // On again before the last flip ended: that spin simply goes on, so no stop is counted
      // twice and no colour is skipped.
      if (!spinning_) startSequence(JuiceRotate());
    }
  });
}

void Cafeteria::onDisable() {
  // Left true, it would keep the next switch-on from starting a new JuiceRotate.
  spinning_ = false;  // the sequences end with the object
}

engine::Sequence Cafeteria::JuiceRotate() {
  spinning_ = true;
  // Mirrored and back every tenth of a second: the juice looks as if it spins.
  while (juicerPlay && Juice) {
    Juice->object().transform.localScale = {-1.0f, 1.0f, 1.0f};
    co_await engine::wait(kJuiceFlipSeconds);
    // Tested again because the picture may have gone during the wait.
    if (!Juice) break;
    Juice->object().transform.localScale = {1.0f, 1.0f, 1.0f};
    co_await engine::wait(kJuiceFlipSeconds);
  }
  // A lost Juice ends the loop too, even with the juicer still on; stopJuicer then returns without
  // doing anything.
  spinning_ = false;
  stopJuicer();
}

void Cafeteria::stopJuicer() {
  if (!Juice) return;
  engine::SceneObject& juice = Juice->object();
  juice.transform.localScale = {1.0f, 1.0f, 1.0f};
  if (!DiffertJuice.empty()) {
    // A list that shrank since the last stop starts again from its first colour.
    if (_tempjuice < 0 || _tempjuice >= static_cast<int>(DiffertJuice.size())) _tempjuice = 0;
    Juice->sprite = DiffertJuice[static_cast<std::size_t>(_tempjuice)];
  }
  _Jug = juice.parent() ? juice.parent()->shared_from_this() : nullptr;
  // Without a parent the colour has been shown but the index does not move on, so the next stop
  // shows the same colour again.
  if (!_Jug) return;
  world().log().info(_Jug->name);
  _fruit.clear();
  // JugColliderController makes caught fruit a child of its own object, so fruit held below the
  // jug turns up in this search. The bodies' objects are switched off, not destroyed, and _fruit
  // lists those of the latest stop.
  for (auto* body : _Jug->getComponentsInChildren<engine::Rigidbody2D>()) {
    _fruit.push_back(body->ref<engine::Rigidbody2D>());
    body->object().setActive(false);
  }
  // With three colours the stops show 0, 1, 2 and then 0 again. For an empty list the test is 0 <
  // -1, so the index rests at 0.
  if (_tempjuice < static_cast<int>(DiffertJuice.size()) - 1)
    ++_tempjuice;
  else
    _tempjuice = 0;
}

// The two invoke calls above use the op names DoorBtnEnabled and CoffeeMachineBtnEnabled as
// strings, so a rename has to change both places.
SUNNY_REGISTER(Cafeteria) {
  using C = Cafeteria;
  engine::describe<C>("Cafeteria")
      .field("MainDoor", &C::MainDoor)
      .required()
      .field("OvenLight", &C::OvenLight)
      .required()
      .field("OvenDooropen", &C::OvenDooropen)
      .required()
      .field("OvenDoorClose", &C::OvenDoorClose)
      .required()
      .field("OvenIndicator", &C::OvenIndicator)
      .field("OvenitemIndicator", &C::OvenitemIndicator)
      .field("CoffeeLayer", &C::CoffeeLayer)
      .required()
      .field("JuicerBtn", &C::JuicerBtn)
      .required()
      .field("Juice", &C::Juice)
      .field("juicerPlay", &C::juicerPlay)
      .field("DiffertJuice", &C::DiffertJuice)
      .field("JuicerSound", &C::JuicerSound)
      .required()
      .field("_tempjuice", &C::_tempjuice)
      .field("_Jug", &C::_Jug)
      .field("_fruit", &C::_fruit)
      .op("MainDoorClicked", &C::MainDoorClicked)
      .op("DoorBtnEnabled", &C::DoorBtnEnabled)
      .op("OvenBtnController", &C::OvenBtnController)
      .op("CoffeeMachineClicked", &C::CoffeeMachineClicked)
      .op("CoffeeMachineBtnEnabled", &C::CoffeeMachineBtnEnabled)
      .op("JuicerBtnCliked", &C::JuicerBtnCliked)
      .op("JuiceRotate", &C::JuiceRotate);
}

}  // namespace game
