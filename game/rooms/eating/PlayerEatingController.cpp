/*
 * Reacts to the trigger events of a face: food brought to it is chewed, glasses touching it are
 * worn. Entering food starts the sound, the food's own animator and the lips sequence, and the
 * matching exit stops all three. Both handlers ask chewing(), which looks at tags, the dragged
 * object and the character's panel state. eating_ links the two events, so that the exit can
 * recognise a food released at the mouth, when nothing is dragged any more. Glasses go through
 * putOn(), which places the object and then has GlassesActivate() show the worn picture.
 */
#include "game/rooms/eating/PlayerEatingController.h"

#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerSittingController.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/shell/SoundManager.h"

namespace game {

using engine::SceneObject;

namespace {

constexpr int kEatSound = 14;
constexpr int kGlassesItems = 6;

// Looked up by name on each call, so the room must hold an object "eat_s" with an AudioSource; a
// missing one throws.
engine::AudioSource& eatSound(const engine::World& world) {
  SceneObject* o = world.find("eat_s");
  engine::AudioSource* source = o ? o->getComponent<engine::AudioSource>() : nullptr;
  if (!source) throw std::runtime_error("no object \"eat_s\" with a sound");
  return *source;
}

engine::Animator& animatorOf(const SceneObject& food) {
  auto* animator = food.getComponent<engine::Animator>();
  if (!animator) throw std::runtime_error("the food '" + food.name + "' has no animator");
  return *animator;
}

}  // namespace

void PlayerEatingController::start() {
  if (auto* drag = world().findObjectOfType<DragAndDropOberin>())
    TmpDrag = drag->ref<DragAndDropOberin>();
}

// Tries the face's parent first (or the face itself when it has none), then the root of the
// hierarchy. It throws rather than return null, so callers can use the result unchecked.
PlayerSittingController& PlayerEatingController::character() const {
  SceneObject* body = object().parent() ? object().parent() : &object();
  auto* player = body->getComponent<PlayerSittingController>();
  if (!player) player = object().root()->getComponent<PlayerSittingController>();
  if (!player) throw std::runtime_error("the face's character has no PlayerSittingController");
  return *player;
}

SceneObject* PlayerEatingController::dragged() const {
  // A controller of a closed room reads as none; the room's own one takes over.
  DragAndDropOberin* drag = TmpDrag ? TmpDrag.get() : DragAndDropOberin::Instance();
  // Null stands for both cases: no drag controller, or a controller that holds nothing.
  return drag ? drag->draggedObject.get() : nullptr;
}

// The held object is matched by its tag, not compared with the food. character() comes last
// because it can throw: it is reached only for food, while something edible other than the face is
// held.
bool PlayerEatingController::chewing(const SceneObject& food) const {
  const SceneObject* held = dragged();
  return food.tag == "CanEat" && held && held != &object() && held->tag == "CanEat" &&
         !character().inPanel;
}

void PlayerEatingController::onTriggerEnter2D(engine::Collider2D& other) {
  guard(*this, "OnTriggerEnter2D", [this, &other] {
    SceneObject& food = other.object();
    if (chewing(food)) {
      if (auto* sound = SoundManager::Instance.get()) sound->PlayObjectsSounds(kEatSound);
      eatSound(world()).play();
      animatorOf(food).setEnabled(true);
      eating_ = food.shared_from_this();
      // A second food can enter while the first is still chewed; without this stop two sequences
      // would set the same lips.
      stopSequence(chew_);
      chew_ = startSequence(EatingAnim());
    }
    SceneObject& item = other.object();
    // Carrying the character itself, the face's parent, over a pair of glasses does not put them
    // on.
    if (item.tag == "Glasses" && dragged() != object().parent() && !character().inPanel)
      putOn(item);
  });
}

void PlayerEatingController::putOn(SceneObject& glasses) {
  if (auto* achievements = AchievementUpdater::Instance.get()) achievements->Add("glasses", 25.0f);
  if (GlassesPositions.empty()) throw std::runtime_error("GlassesPositions is empty");
  RandPosForGlasses = world().random().range(0, static_cast<int>(GlassesPositions.size()));
  // Taken from the finger before it is moved, so the drag no longer holds an object that now sits
  // on the face.
  if (auto* drag = DragAndDropOberin::Instance()) drag->draggedObject = nullptr;
  auto* box = glasses.getComponent<engine::BoxCollider2D>();
  auto* body = glasses.getComponent<engine::Rigidbody2D>();
  if (box) box->isTrigger = false;
  // Physics is off while the glasses change place and comes back on at the end, once they are at
  // the chosen spot.
  if (body) body->setSimulated(false);
  const auto& spot = GlassesPositions[static_cast<std::size_t>(RandPosForGlasses)];
  if (!spot)
    throw std::runtime_error("GlassesPositions[" + std::to_string(RandPosForGlasses) +
                             "] is not set");
  glasses.setPosition(spot->position());
  GlassesActivate(glasses.name);
  if (body) body->setSimulated(true);
}

void PlayerEatingController::onTriggerExit2D(engine::Collider2D& other) {
  guard(*this, "OnTriggerExit2D", [this, &other] {
    SceneObject& food = other.object();
    // A food let go at the mouth falls away: it is not eaten on by itself where it lands.
    const bool letGo = !dragged() && eating_ == &food;
    // Exits of anything else are ignored, or a passing object would silence a meal in progress. A
    // food still carried passes by chewing(); a released one passes by letGo, as chewing() is
    // false once nothing is held.
    if (!chewing(food) && !letGo) return;
    eating_ = nullptr;
    animatorOf(food).setEnabled(false);
    eatSound(world()).stop();
    stopChewing();
    if (auto* sound = SoundManager::Instance.get()) sound->StopSound();
  });
}

// The sequence may be cut off while the mouth is open, so the closed picture is set here by hand
// on both the standing and the sitting lips.
void PlayerEatingController::stopChewing() {
  stopSequence(chew_);
  chew_ = {};
  for (const auto* lips : {&StandLips, &SitLips})
    if (*lips) (*lips)->sprite = Normal;
}

engine::Sequence PlayerEatingController::EatingAnim() {
  return chewMouthful(StandLips, SitLips, Normal, Eating);
}

// The object's name picks the picture: "Glasses3" matches at i = 2 and shows Glasses[2].
void PlayerEatingController::GlassesActivate(std::string GlassesName) {
  int index = -1;
  for (int i = 0; i < kGlassesItems; ++i)
    if (GlassesName == "Glasses" + std::to_string(i + 1)) index = i;
  // The second test covers a Glasses list with fewer than six pictures. A name without a picture
  // is only logged.
  if (index >= 0 && index < static_cast<int>(Glasses.size())) {
    for (const auto* image : {&GlassesSit, &GlassesStand})
      if (*image) (*image)->sprite = Glasses[static_cast<std::size_t>(index)];
  } else {
    world().log().info("Glasses Not Matched");
  }
  // Runs for unmatched names too: the images are then shown with the sprite they already had.
  for (const auto* image : {&GlassesSit, &GlassesStand}) {
    if (!*image) continue;
    (*image)->setEnabled(true);
    (*image)->setNativeSize();
  }
}

SUNNY_REGISTER(PlayerEatingController) {
  using P = PlayerEatingController;
  engine::describe<P>("PlayerEatingController")
      .field("Normal", &P::Normal)
      .field("Eating", &P::Eating)
      .field("StandLips", &P::StandLips)
      .field("SitLips", &P::SitLips)
      .field("Glasses", &P::Glasses)
      .field("GlassesSit", &P::GlassesSit)
      .field("GlassesStand", &P::GlassesStand)
      .field("GlassesPositions", &P::GlassesPositions)
      .field("RandPosForGlasses", &P::RandPosForGlasses)
      .field("TmpDrag", &P::TmpDrag)
      .op("EatingAnim", &P::EatingAnim)
      .op("GlassesActivate", &P::GlassesActivate);
}

}  // namespace game
