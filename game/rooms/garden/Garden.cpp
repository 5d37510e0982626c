/*
 * Holds the garden's click handlers and the shared place other scripts reach it by, such as the
 * brush tip that calls ChangeBrushColor(). Balloons, pots, swings and the fountain each answer to
 * their own handler, while leaves are made by a repeating timer set in start(). Swings and the
 * fountain keep no flag of their own: each click asks the animation or particle system whether it
 * is playing and does the opposite. Balloons use their parent object as the mark of having flown.
 */
#include "game/rooms/garden/Garden.h"

#include <array>
#include <stdexcept>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/common/room_helpers.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/services/AssignAdIds_Kelpa.h"

namespace game {

namespace {

using rooms::required;

// The faint first look of a new colour, before any rubbing.
constexpr float kFreshColourAlpha = 0.125f;
constexpr float kBalloonCredit = 10.0f;
// A stopped swing eases back to rest over this long.
constexpr float kSwingRestSeconds = 0.6f;

// Shows one pot look and returns the index of the next one, going round.
int showPotLook(const Garden& g, int index, engine::Image& pot, engine::Image& flower) {
  pot.sprite = rooms::pictureOf(g.Pot, index, "Pot");
  flower.sprite = rooms::pictureOf(g.Flower, index, "Flower");
  // The length of Pot sets the round for the flowers too, so Flower needs a picture for every pot.
  // With three pots the index goes 0, 1, 2 and back to 0.
  return index >= static_cast<int>(g.Pot.size()) - 1 ? 0 : index + 1;
}
}  // namespace

void Garden::awake() {
  // The first live garden keeps the place; one of a closed room reads as none.
  if (!_Instance) _Instance = ref<Garden>();
}

void Garden::start() {
  if (auto* ads = AssignAdIds_Kelpa::instance.get()) {
    ads->HideBanner();
    ads->LevelStart("Garden Room Start");
  }
  // An interval of zero or less means no leaves at all; otherwise the first ones come after a
  // second.
  if (leafInterval > 0.0f) invokeRepeating("GenerateLeave", 1.0, leafInterval);
}

void Garden::BalloonsClicked(int BalloonNumber) {
  guard(*this, "BalloonsClicked", [&] {
    // Numbers outside 0 to 4 are ignored, but a number in that range without an entry in Balloons
    // is a setup error and throws.
    if (BalloonNumber < 0 || BalloonNumber > 4) return;
    if (BalloonNumber >= static_cast<int>(Balloons.size()))
      throw std::out_of_range("Balloons has no entry " + std::to_string(BalloonNumber));
    balloonsController(Balloons[static_cast<std::size_t>(BalloonNumber)].get());
    if (auto* achievements = AchievementUpdater::Instance.get())
      achievements->Add("baloons", kBalloonCredit);
  });
}

void Garden::balloonsController(engine::SceneObject* _tempBalloon) {
  guard(*this, "balloonsController", [&] {
    if (!_tempBalloon) throw std::runtime_error("no balloon");
    DragAndDropOberin* drag = DragAndDropOberin::Instance();
    engine::SceneObject* items = drag ? drag->ItemParent.get() : nullptr;
    if (!items) throw std::runtime_error("the drag-and-drop controller has no ItemParent");
    // A balloon flies once: tapped again on its way up it would start its flight over from
    // where it was tied.
    if (_tempBalloon->parent() == items) return;
    // The new parent is what the check above looks for, so this move also marks the balloon as
    // flown.
    _tempBalloon->setParent(items, true);
    // Switched off, not greyed: it keeps its colours on the way up.
    if (auto* button = _tempBalloon->getComponentInChildren<engine::Button>())
      button->setEnabled(false);
    auto* flight = _tempBalloon->getComponent<engine::Animation>();
    if (!flight)
      throw std::runtime_error("balloon '" + _tempBalloon->path() + "' has no animation");
    flight->play();
  });
}

// 0 means the first pot and any other number the second. p1 and p2 hold the look to show at the
// next click, not the one on screen now.
void Garden::FlowerClicked(int tempFlower) {
  guard(*this, "FlowerClicked", [&] {
    if (tempFlower == 0)
      p1 = showPotLook(*this, p1, required(OrignalPot, "OrignalPot"),
                       required(OrignalFlower, "OrignalFlower"));
    else
      p2 = showPotLook(*this, p2, required(OrignalPot1, "OrignalPot1"),
                       required(OrignalFlower1, "OrignalFlower1"));
  });
}

// Has no guard of its own: a missing image or picture throws to the caller, and ColorHandler
// relies on that to leave the brush without the colour. Both images are fetched before either is
// changed.
void Garden::ChangeBrushColor(int ColorNumber) {
  engine::Image& tip = required(OrignalTip, "OrignalTip");
  engine::Image& layer = required(orignalChar, "orignalChar");
  tip.sprite = rooms::pictureOf(burshTip, ColorNumber, "burshTip");
  // The new picture may differ in size from the last one, so the image is fitted to it again.
  tip.setNativeSize();
  layer.sprite = rooms::pictureOf(Characters, ColorNumber, "Characters");
  layer.setNativeSize();
  // Equal to BurshTipHandler::kFirstAlpha, so the first rub goes on from this look without a jump;
  // change the two together.
  layer.color = {1.0f, 1.0f, 1.0f, kFreshColourAlpha};
}

void Garden::SwingClicked(int _num) {
  guard(*this, "SwingClicked", [&] {
    const std::array<const engine::Ref<engine::Animation>*, 3> swings = {&Swing1, &Swing2, &Swing3};
    // Swings count from 0, unlike the fields: number 0 is Swing1 and number 2 is Swing3.
    if (_num < 0 || _num > 2) return;
    engine::Animation& swing =
        required(*swings[static_cast<std::size_t>(_num)], "Swing" + std::to_string(_num + 1));
    engine::SceneObject& seat = swing.object();
    auto* creak = seat.getComponent<engine::AudioSource>();
    if (swing.isPlaying()) {
      swing.stop();
      if (creak) creak->stop();
      // Stopped mid-swing it would hang askew; it settles back under its beam instead.
      world().tweens().rotateTo(seat, {0.0f, 0.0f, 0.0f}, kSwingRestSeconds).ease("easeOutBack");
    } else {
      // A swing restarted within the settling time still has its rotation tween running, which
      // would pull against the animation.
      world().tweens().stop(seat);
      swing.play();
      if (creak) creak->play();
    }
  });
}

void Garden::FountainClicked() {
  guard(*this, "FountainClicked", [&] {
    engine::ParticleSystem& fountain = required(water, "water");
    auto* splash = fountain.object().getComponent<engine::AudioSource>();
    // The splash follows the particles and is optional: a fountain without an AudioSource runs
    // silently.
    if (fountain.isPlaying()) {
      fountain.stop();
      if (splash) splash->stop();
    } else {
      fountain.play();
      if (splash) splash->play();
    }
  });
}

// One leaf of each kind per call. The TempLeave fields hold just the newest three, as each call
// overwrites them.
void Garden::GenerateLeave() {
  TempLeave1 = copyAtRandomPoint(world(), Leave1, Leave_Emitted_Point, rand_point);
  TempLeave2 = copyAtRandomPoint(world(), Leave2, Leave_Emitted_Point, rand_point);
  TempLeave3 = copyAtRandomPoint(world(), Leave3, Leave_Emitted_Point, rand_point);
}

SUNNY_REGISTER(Garden) {
  using G = Garden;
  // start() names GenerateLeave by string for the repeating timer, so a rename must be made in
  // both places.
  engine::describe<G>("Garden")
      .field("Characters", &G::Characters)
      .field("burshTip", &G::burshTip)
      .field("OrignalTip", &G::OrignalTip)
      .field("orignalChar", &G::orignalChar)
      .field("Balloons", &G::Balloons)
      .field("Pot", &G::Pot)
      .field("Flower", &G::Flower)
      .field("OrignalPot", &G::OrignalPot)
      .field("OrignalFlower", &G::OrignalFlower)
      .field("OrignalPot1", &G::OrignalPot1)
      .field("OrignalFlower1", &G::OrignalFlower1)
      .field("CoffeeJug", &G::CoffeeJug)
      .field("fillCup", &G::fillCup)
      .field("emptyCup", &G::emptyCup)
      .field("Cup", &G::Cup)
      .field("Jug", &G::Jug)
      .field("Swing1", &G::Swing1)
      .field("Swing2", &G::Swing2)
      .field("Swing3", &G::Swing3)
      .field("water", &G::water)
      .field("Leave_Emitted_Point", &G::Leave_Emitted_Point)
      .field("rand_point", &G::rand_point)
      .field("Leave1", &G::Leave1)
      .field("Leave2", &G::Leave2)
      .field("Leave3", &G::Leave3)
      .field("TempLeave1", &G::TempLeave1)
      .field("TempLeave2", &G::TempLeave2)
      .field("TempLeave3", &G::TempLeave3)
      .field("p1", &G::p1)
      .field("p2", &G::p2)
      .field("leafInterval", &G::leafInterval)
      .op("BalloonsClicked", &G::BalloonsClicked)
      .op("balloonsController", &G::balloonsController)
      .op("FlowerClicked", &G::FlowerClicked)
      .op("ChangeBrushColor", &G::ChangeBrushColor)
      .op("SwingClicked", &G::SwingClicked)
      .op("FountainClicked", &G::FountainClicked)
      .op("GenerateLeave", &G::GenerateLeave);
}

}  // namespace game
