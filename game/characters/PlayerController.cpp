/*
 * Turns trigger contacts into what a character does: chewing food, putting on glasses, taking an
 * item in hand or sitting down. contactStarted sorts a contact by the other object's tag and
 * passes it to eat, wear, PickAbleItemsActivated or sitOn. The drag controller in TmpDrag is
 * shared state: its draggedObject decides whether food is being offered, and wear clears it. While
 * the character itself is carried, update marks it out of the strip and lets it give up its chair.
 * Delayed steps run as sequences.
 */
#include "game/characters/PlayerController.h"

#include <array>
#include <string_view>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/shell/SoundManager.h"

namespace game {

using engine::Collider2D;
using engine::SceneObject;

namespace {

// Object sound numbers of the room's sound manager.
constexpr int kEatSound = 14;
constexpr int kDrinkSound = 15;
constexpr int kNoSound = -1;

// The index goes to holdPicture along with PickAbleItems, and several names may share one: "cola"
// and "cokeBottle" both use 18.
struct HeldItem {
  std::string_view name;
  int index;
  int sound;
};

// What an item dropped on the character becomes in its hand, and what it sounds like.
constexpr HeldItem kHeldItems[] = {
    {"Cash1", 0, kNoSound},
    {"Cash2", 1, kNoSound},
    {"Cash3", 2, kNoSound},
    {"Bag1", 4, kNoSound},
    {"Bag2", 5, kNoSound},
    {"Bag3", 6, kNoSound},
    {"Bag2_3", 6, kNoSound},
    {"CupPencle", 7, kNoSound},
    {"Pencle", 8, kNoSound},
    {"CupPencle2", 8, kNoSound},
    {"CoffeeCup", 9, kDrinkSound},
    {"CoffeeCup2", 10, kDrinkSound},
    {"ChipsCan", 11, kEatSound},
    {"ChipsCan2", 12, kEatSound},
    {"ChipsPacket", 13, kEatSound},
    {"ChipsPacket2", 14, kEatSound},
    {"Juice", 15, kDrinkSound},
    {"Juice2", 16, kDrinkSound},
    {"WaterBottel", 17, kDrinkSound},
    {"cola", 18, kDrinkSound},
    {"cokeBottle", 18, kDrinkSound},
    {"cokeBottle2", 18, kDrinkSound},
    {"cokeBottle3", 18, kDrinkSound},
    {"ChocoMilk", 19, kDrinkSound},
    {"ChocoMilk_4", 19, kDrinkSound},
    {"ChocoMilk2_4", 19, kDrinkSound},
    {"Milk", 20, kDrinkSound},
    {"Milk_4", 20, kDrinkSound},
    {"Milk2_4", 20, kDrinkSound},
    {"Can1", 21, kDrinkSound},
    {"Can3_4", 21, kDrinkSound},
    {"Can4_4", 21, kDrinkSound},
    {"Ticket", 21, kDrinkSound},
    {"Can2", 22, kDrinkSound},
    {"Can1_4", 22, kDrinkSound},
    {"Can2_4", 22, kDrinkSound},
    {"JuiceGlass", 23, kDrinkSound},
    {"JuiceGlass2", 24, kDrinkSound},
    {"Bag4", 25, kNoSound},
    {"Bag_3", 25, kNoSound},
    {"Bag5", 26, kNoSound},
    {"Bag1_3", 26, kNoSound},
    {"Bag3_3", 27, kNoSound},
};

// The tag doubles as the name eat passes to the animator's play, so a tag added here needs a
// matching animation on the food.
constexpr std::array<std::string_view, 3> kFoodTags = {"Eatable2Parts", "Eatable3Parts",
                                                       "Eatable5Parts"};

bool isFood(std::string_view tag) {
  for (auto t : kFoodTags)
    if (t == tag) return true;
  return false;
}

const HeldItem* heldItem(std::string_view name) {
  for (const HeldItem& item : kHeldItems)
    if (item.name == name) return &item;
  return nullptr;
}

// "GLasses1" to "GLasses8" pick the pictures 0 to 7; anything else is -1.
int glassesIndex(std::string_view name) {
  constexpr std::string_view prefix = "GLasses";
  // Exactly one character may follow the prefix: "GLasses3" gives '3' - '1' = 2, while "GLasses10"
  // is too long and gives -1.
  if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return -1;
  const char digit = name.back();
  return digit >= '1' && digit <= '8' ? digit - '1' : -1;
}

}  // namespace

void PlayerController::start() {
  Init();
}

void PlayerController::Init() {
  findDrag();
  OpenEyes();
}

void PlayerController::update() {
  trackStrip();
  // Carried out of the strip or off a chair: the character is free again.
  if (!isCarried(TmpDrag, object())) return;
  // This runs on each frame of the carry, which is fine because ChairColliderOn returns early
  // unless a chair is being left.
  inPanel = false;
  ChairColliderOn();
}

void PlayerController::onTriggerEnter2D(Collider2D& other) {
  // Once when an overlap begins: every tick of it would fill the log while characters stand.
  if (liveContact(other)) world().log().info(other.object().name + " : " + other.object().tag);
  CharacterScript::onTriggerEnter2D(other);
}

void PlayerController::contactStarted(Collider2D& other) {
  SceneObject& o = other.object();
  if (isFood(o.tag)) {
    SceneObject* carried = TmpDrag ? TmpDrag->draggedObject.get() : nullptr;
    // Food counts only while the finger carries something with the same tag, so with nothing on
    // the finger a snack lying in the room is left alone.
    if (carried && carried->tag == o.tag) eat(o);
  } else if (o.tag == "Glasses") {
    wear(o);
  } else if ((o.tag == "PickAbleItems" || o.tag == "Bag") && object().name != "EntryWomen" &&
             heldItem(o.name)) {
    // Only what the character can hold is taken: anything else would vanish from the room.
    const std::string name = o.name;
    o.setActive(false);
    PickAbleItemsActivated(name);
  } else if (o.tag == "Chair") {
    sitOn(other);
  }
}

void PlayerController::eat(SceneObject& food) {
  // With its collider off and its body gone, the food neither touches the character again nor
  // falls while the bites play.
  if (auto* box = food.getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
  if (auto* body = food.getComponent<engine::Rigidbody2D>()) world().destroy(*body);
  if (auto* bites = food.getComponent<engine::Animator>()) {
    bites->play(food.tag);
    startSequence(DisableAnimator(bites->ref<engine::Animator>()));
  } else {
    // Without its bites to play, the food is eaten all the same rather than left in the room.
    startSequence(putAway(food.shared_from_this()));
  }
  startSequence(EatingAnim());
}

engine::Sequence PlayerController::DisableAnimator(engine::Ref<engine::Animator> TempObj) {
  // The Ref is looked up only after the wait, and a null one is skipped, since the food may have
  // gone in those 0.99 seconds.
  co_await engine::wait(0.99);
  if (engine::Animator* animator = TempObj.get()) {
    animator->setEnabled(false);
    animator->object().setActive(false);
  }
}

engine::Sequence PlayerController::putAway(engine::Ref<SceneObject> food) {
  co_await engine::wait(0.99);
  if (SceneObject* o = food.get()) o->setActive(false);
}

engine::Sequence PlayerController::EatingAnim() {
  return chewMouthful(StandLips, SitLips, Normal, Eating, kEatSound);
}

void PlayerController::wear(SceneObject& glasses) {
  // Clearing this first keeps the finger from dragging the glasses away from the spot they are
  // about to be moved to.
  if (TmpDrag) TmpDrag->draggedObject = nullptr;
  auto* box = glasses.getComponent<engine::BoxCollider2D>();
  auto* body = glasses.getComponent<engine::Rigidbody2D>();
  if (box) box->isTrigger = false;
  // Simulation stays off while the position is set and comes back on at the end, so physics
  // doesn't act on the pair in mid-move.
  if (body) body->setSimulated(false);
  // Without spots the pair stays where it was dropped.
  if (!GlassesPositions.empty()) {
    RandPosForGlasses = world().random().range(0, static_cast<int>(GlassesPositions.size()));
    if (SceneObject* spot = GlassesPositions[static_cast<std::size_t>(RandPosForGlasses)].get())
      glasses.setPosition(spot->position());
  }
  GlassesActivate(glasses.name);
  if (body) body->setSimulated(true);
}

// A name that glassesIndex rejects, or an index beyond the Glasses list, leaves the sprites as
// they were. With five sprites, "GLasses6" gives 5, which isn't below 5, so no sprite is set.
void PlayerController::GlassesActivate(std::string GlassesName) {
  const int index = glassesIndex(GlassesName);
  if (index < 0) {
    world().log().info("Glasses Not Matched");
  } else if (static_cast<std::size_t>(index) < Glasses.size()) {
    for (const auto& image : {GlassesSit, GlassesStand})
      if (auto* i = image.get()) i->sprite = Glasses[static_cast<std::size_t>(index)];
  }
  show(GlassesSit, true);
  show(GlassesStand, true);
}

// The figure takes the picking pose before the lookup, and a name not in kHeldItems falls through
// to the end, where the normal pose comes back. contactStarted has already checked the table, but
// this is also registered as an op, so unknown names can still arrive here.
void PlayerController::PickAbleItemsActivated(std::string Name) {
  show(NormalPos, false);
  show(PickingPos, true);
  if (const HeldItem* item = heldItem(Name)) {
    if (item->sound != kNoSound)
      if (auto* sound = SoundManager::Instance.get()) sound->PlayObjectsSounds(item->sound);
    // Every picker is shown, the pencil's too: a hidden picker object would leave the hand empty.
    holdPicture(*this, PickAbleItems, item->index, SitPicker, StandPicker);
    return;
  }
  show(PickingPos, false);
  show(NormalPos, true);
}

void PlayerController::sitOn(Collider2D& chair) {
  SceneObject& seat = chair.object();
  world().log().info("Hello");
  // The seat is remembered because ChairColliderOn needs it later, when the chair's own collider
  // is off and can't report the contact.
  TempChair = seat.shared_from_this();
  chair.setEnabled(false);
  if (TmpDrag) TmpDrag->IsSitOnChair = true;
  showFigure(object(), true);
  object().setPosition(seat.position() + engine::Vec3{0.0f, 0.7f, 0.0f});
  holdStill(object());
}

void PlayerController::ChairColliderOn() {
  // This check guards the next line, which follows TempChair; the name is read before leaveChair
  // gets to change anything.
  if (!leavingChair()) return;
  world().log().info("Exit Chair : " + TempChair->name);
  leaveChair();
}

void PlayerController::EntryAnimDestroy() {
  if (auto* animator = object().getComponent<engine::Animator>()) world().destroy(*animator);
}

SUNNY_REGISTER(PlayerController) {
  using P = PlayerController;
  // Eyes, TmpDrag, TempChair and others in this list are inherited from CharacterScript but
  // registered here under this class.
  engine::describe<P>("PlayerController")
      .field("Eyes", &P::Eyes)
      .field("SittingEyes", &P::SittingEyes)
      .field("TmpDrag", &P::TmpDrag)
      .field("inPanel", &P::inPanel)
      .field("Glasses", &P::Glasses)
      .field("GlassesSit", &P::GlassesSit)
      .field("GlassesStand", &P::GlassesStand)
      .field("GlassesPositions", &P::GlassesPositions)
      .field("PickAbleItems", &P::PickAbleItems)
      .field("SitPicker", &P::SitPicker)
      .field("StandPicker", &P::StandPicker)
      .field("NormalPos", &P::NormalPos)
      .field("PickingPos", &P::PickingPos)
      .field("StandLips", &P::StandLips)
      .field("SitLips", &P::SitLips)
      .field("Normal", &P::Normal)
      .field("Eating", &P::Eating)
      .field("RandPosForGlasses", &P::RandPosForGlasses)
      .field("TempChair", &P::TempChair)
      .op("Init", &P::Init)
      .op("OpenEyes", &P::OpenEyes)
      .op("CloseEyes", &P::CloseEyes)
      .op("GlassesActivate", &P::GlassesActivate)
      .op("PickAbleItemsActivated", &P::PickAbleItemsActivated)
      .op("EntryAnimDestroy", &P::EntryAnimDestroy)
      .op("ChairColliderOn", &P::ChairColliderOn);
}

}  // namespace game
