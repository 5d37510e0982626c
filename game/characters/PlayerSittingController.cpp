/*
 * Turns what a hospital character touches into what it does next. contactStarted sorts each new
 * contact by the other object's tag or name and hands it to one path: take an item, sit, lie down
 * or step onto the treadmill. Each path changes the character through its child figures, its
 * parent and its body, and tells the room scripts through their shared instances, which are tested
 * for null before use. Some results show up later: stepping onto the treadmill sets chk, and the
 * next update acts on it. The blankets fetched in start decide in lieDown whether a bed takes the
 * character.
 */
#include "game/characters/PlayerSittingController.h"

#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerPositions.h"
#include "game/characters/PlayerPositions1.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rooms/gayni/BedCollider.h"
#include "game/rooms/gayni/Gayni.h"
#include "game/rooms/heart/HeartPatient.h"

namespace game {

using engine::Collider2D;
using engine::SceneObject;

namespace {

// Pairs an exact object name with a position in PickAbleItems, so the order of that picture list
// must stay in step with these numbers. Positions 17 to 19 and 25 to 30 have no name here.
struct HeldItem {
  std::string_view name;
  int index;
};

// What an item dropped on the character becomes in its hand: the picture of that index.
constexpr HeldItem kHeldItems[] = {
    {"CupCake", 0},    {"Milk", 1},    {"ChocoMilk", 2}, {"ColaCan2", 3},    {"ColaCan", 4},
    {"CokeBottle", 5}, {"Token", 6},   {"ChipsBox1", 7}, {"ChipsPacket", 8}, {"ChipsPacket2", 9},
    {"ChipsBox2", 10}, {"Card1", 11},  {"Card2", 12},    {"Card3", 13},      {"Card4", 14},
    {"Card5", 15},     {"Card6", 16},  {"Pencil1", 20},  {"Pencil2", 21},    {"Pencil3", 22},
    {"Pencil4", 23},   {"Pencil", 24}, {"Book", 31},     {"Book1", 32},
};

// Without an AchievementUpdater instance the credit is dropped silently and the caller carries on.
void credit(const std::string& key, float amount) {
  if (auto* achievements = AchievementUpdater::Instance.get()) achievements->Add(key, amount);
}

// An unset reference counts as not active, so lieDown treats a blanket that was not set like one
// that is switched off.
bool isActive(const engine::Ref<SceneObject>& o) {
  return o && o->activeSelf();
}

// The character's own collider and its standing figure's.
void setOwnCollidersEnabled(SceneObject& character, bool on) {
  if (auto* box = character.getComponent<engine::BoxCollider2D>()) box->setEnabled(on);
  if (SceneObject* standing = character.child(0))
    if (auto* box = standing->getComponent<engine::BoxCollider2D>()) box->setEnabled(on);
}

bool isPlaster(std::string_view name) {
  return name == "HeadPlaster" || name == "HandPlaster" || name == "LegPlaster";
}

// Names must match whole, so "Pencil" and "Pencil1" are separate entries. The pointer leads into
// the constant table and stays valid; null means the item is not one for the hand.
const HeldItem* heldItem(std::string_view name) {
  for (const HeldItem& item : kHeldItems)
    if (item.name == name) return &item;
  return nullptr;
}

// Only what the character can hold or wear is taken: anything else would vanish from the room.
bool takes(std::string_view name) {
  // Must accept the same names that PickAbleItemsActivated handles, because contactStarted
  // switches the item off before that method runs.
  return heldItem(name) || isPlaster(name) || name == "WalkingStick";
}

}  // namespace

void PlayerSittingController::start() {
  findDrag();
  _rb = object().getRef<engine::Rigidbody2D>();
  // In a room without a bed script both blankets keep the values they already had.
  if (BedCollider* beds = BedCollider::_instance.get()) {
    _blank = beds->Blanket;
    _blank2 = beds->Blanket2;
  }
  OpenEyes();
}

void PlayerSittingController::update() {
  trackStrip();
  if (printLocalPosition) {
    const auto p = object().transform.localPosition;
    world().log().info(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                       std::to_string(p.z));
  }
  // contactStarted compares the exact name, so once renamed the treadmill starts no further
  // stepOnTreadmill while it keeps the new name. The flag is cleared even when no treadmill is
  // found, so the search runs once per step.
  if (chk) {
    if (SceneObject* treadmill = world().find("RunningMachineCollider"))
      treadmill->name = "RunningMachineCollider1";
    chk = false;
  }
}

void PlayerSittingController::contactStarted(Collider2D& other) {
  SceneObject& o = other.object();
  if (o.tag == "PickAbleItems" && takes(o.name)) {
    const std::string name = o.name;
    // Switched off before anything else, so the item fails liveContact if another of the
    // character's colliders reports it too.
    o.setActive(false);
    PickAbleItemsActivated(name);
  } else if (o.tag == "Chair") {
    sitOn(other);
  } else if (o.tag == "Bed") {
    lieDown(other);
  } else if (o.name == "RunningMachineCollider") {
    stepOnTreadmill(other);
  }
}

void PlayerSittingController::sitOn(Collider2D& chair) {
  SceneObject& seat = chair.object();
  // Keeps the chair at hand after this contact is over, since its collider is switched off just
  // below.
  TempChair = seat.shared_from_this();
  holdStill(object());
  chair.setEnabled(false);
  if (TmpDrag) TmpDrag->IsSitOnChair = true;
  showFigure(object(), true);
  for (std::size_t i = 0; i < 2; ++i)
    if (SceneObject* figure = object().child(i))
      if (auto* box = figure->getComponent<engine::BoxCollider2D>()) box->isTrigger = false;
  // Half a unit above the seat: a seat at y 1.0 puts the character at y 1.5. This comes before the
  // change of parent, as the position is not a local one.
  object().setPosition(seat.position() + engine::Vec3{0.0f, 0.5f, 0.0f});
  // Only these two seats become the character's parent, so it moves along with them; on other
  // chairs it keeps the parent it had.
  if (seat.name == "Collider_81" || seat.name == "Collider_82") object().setParent(&seat, true);
}

void PlayerSittingController::ChairColliderOn() {
  if (leavingChair()) leaveChair();
}

// Credits go by room index, while the choice of bed goes by room name. A character that a bed
// takes is deactivated as the last step of its branch, after the bed script has its name and the
// bed's collider is off.
void PlayerSittingController::lieDown(Collider2D& bed) {
  const int room = world().rooms().activeIndex();
  Gayni* ward = Gayni::_instance.get();
  BedCollider* beds = BedCollider::_instance.get();
  if (room == 8) {
    credit("beds", 25);
  } else if (room == 6) {
    credit("gayni_bed", 50);
    // Only a character the bed takes: one left in the room would be untouchable and fall
    // through the floor, and its colliders coming back would start the contact over and over.
    if (beds && !isActive(_blank)) setOwnCollidersEnabled(object(), !(ward && ward->chk_bed));
  }
  _rb = object().getRef<engine::Rigidbody2D>();
  const bool xRay = bed.object().name == "XRay_PlayerPoint";
  // Parking comes first, and the flag then keeps the heart room's bed branch from hiding the
  // character that was just placed on the point.
  if (xRay) parkOnXRay(bed);

  // Only a room with a bed script can show the character lying down; elsewhere it stays.
  const std::string& roomName = world().rooms().activeName();
  const std::string name = object().name;
  if (beds && roomName == "7-HeartPatient" && !isActive(_blank) && !xRay) {
    beds->BedTrigger(name);
    bed.setEnabled(false);
    // From here the bed script has to show the patient, as the character itself is no longer
    // visible.
    object().setActive(false);
  } else if (beds && roomName == "8-PatientWard" && (!isActive(_blank) || !isActive(_blank2))) {
    // Two blankets are in play here, so the bed's own name goes along, and one inactive blanket is
    // enough: with _blank active and _blank2 not, the character still lies down.
    beds->BedTrigger(name, bed.object().name);
    bed.setEnabled(false);
    object().setActive(false);
  } else if (beds && roomName == "6-Gayni" && !isActive(_blank)) {
    bed.setEnabled(false);
    beds->BedTrigger(name);
    object().setActive(false);
  }
}

void PlayerSittingController::parkOnXRay(Collider2D& point) {
  // Ends the carry, so isCarried is false for this character from here on.
  if (TmpDrag) TmpDrag->draggedObject = nullptr;
  holdStill(object());
  HeartPatient* heart = HeartPatient::_instance.get();
  SceneObject* skeleton = heart ? heart->Skelton.get() : nullptr;
  if (skeleton) {
    // Clears the picture of an earlier visit, so that only the newly drawn one shows.
    for (std::size_t i = 0; i < 3; ++i)
      if (SceneObject* picture = skeleton->child(i)) picture->setActive(false);
  }
  // The upper bound is excluded, so the draw gives 0 or 1 and picks the skeleton's child of that
  // number.
  TempInjury = world().random().range(0, 2);
  if (skeleton) {
    skeleton->setActive(true);
    if (SceneObject* picture = skeleton->child(static_cast<std::size_t>(TempInjury)))
      picture->setActive(true);
  }
  SceneObject& spot = point.object();
  object().setParent(&spot, true);
  // The poses are local to the spot, so they are applied after the change of parent. A spot
  // without PlayerPositions leaves the character where the new parent put it.
  if (auto* poses = spot.getComponent<PlayerPositions>())
    object().transform.localPosition =
        poseFor(kindOf(object().name), poses->baby, poses->adults, poses->parents);
}

void PlayerSittingController::stepOnTreadmill(Collider2D& treadmill) {
  // Leaves the renaming of the treadmill to the next update.
  chk = true;
  if (TmpDrag) TmpDrag->draggedObject = nullptr;
  _rb = object().getRef<engine::Rigidbody2D>();
  holdStill(object());
  credit("treadmills", 50);
  SceneObject& machine = treadmill.object();
  object().setParent(&machine, true);
  // As on the X-ray point, the pose is local to the new parent and must follow setParent. A "Girl"
  // gets `adults`, a name with neither "Baby", "Boy" nor "Girl" gets `parents`.
  if (auto* poses = machine.getComponent<PlayerPositions1>())
    object().transform.localPosition =
        poseFor(kindOf(object().name), poses->baby, poses->adults, poses->parents);
  if (auto* heart = HeartPatient::_instance.get()) heart->WalkingMachineClicked();
  if (auto* anim = object().getComponent<engine::Animation>()) anim->setEnabled(true);
}

// Starts from the picking pose, which suits items held in the hand; the plaster and walking stick
// branches switch back to the normal pose themselves. "Milk" leads to picture 1, "HandPlaster" to
// PlasterActivate.
void PlayerSittingController::PickAbleItemsActivated(std::string Name) {
  show(NormalPos, false);
  show(PickingPos, true);
  if (const HeldItem* item = heldItem(Name))
    ChangePickingSprite(item->index);
  else if (isPlaster(Name))
    PlasterActivate(Name);
  else if (Name == "WalkingStick")
    walkingStickedEnabled();
}

// An index outside PickAbleItems is logged by holdPicture and changes nothing, so "Book1" needs a
// list of at least 33 pictures.
void PlayerSittingController::ChangePickingSprite(int index) {
  holdPicture(*this, PickAbleItems, index, SitPicker, StandPicker);
}

// Sets the plaster on both figures, so it stays on when the character changes between standing and
// sitting.
void PlayerSittingController::showPlaster(const engine::Ref<engine::Image>& standing,
                                          const engine::Ref<engine::Image>& sitting) {
  credit("firstaid", 50);
  show(standing, true);
  show(sitting, true);
}

void PlayerSittingController::PlasterActivate(std::string pos) {
  show(NormalPos, true);
  show(PickingPos, false);
  // Empties both hands by deactivating the picker objects, not just their images; holdPicture
  // therefore has to activate the objects again for the next item. Plasters already worn are left
  // on.
  for (const auto& picker : {SitPicker, StandPicker})
    if (auto* image = picker.get()) image->object().setActive(false);
  if (pos == "HeadPlaster")
    showPlaster(PlasterHead, SitPlasterHead);
  else if (pos == "HandPlaster")
    showPlaster(PlasterHand, SitPlasterHand);
  else if (pos == "LegPlaster")
    showPlaster(PlasterLeg, SitPlasterLeg);
  else
    world().log().info("Plaster Not Matched");
}

// Undoes the picking pose that PickAbleItemsActivated has just set, since the stick has an image
// of its own and needs no hand picture.
void PlayerSittingController::walkingStickedEnabled() {
  show(NormalPos, true);
  show(PickingPos, false);
  show(WalkingStick, true);
}

SUNNY_REGISTER(PlayerSittingController) {
  using P = PlayerSittingController;
  // Eyes, SittingEyes, PickAbleItems, the pickers, the two poses, inPanel, TmpDrag and TempChair
  // are inherited from CharacterScript, as are OpenEyes and CloseEyes.
  engine::describe<P>("PlayerSittingController")
      .field("Eyes", &P::Eyes)
      .field("SittingEyes", &P::SittingEyes)
      .field("PickAbleItems", &P::PickAbleItems)
      .field("SitPicker", &P::SitPicker)
      .field("StandPicker", &P::StandPicker)
      .field("NormalPos", &P::NormalPos)
      .field("PickingPos", &P::PickingPos)
      .field("PlasterHead", &P::PlasterHead)
      .field("PlasterHand", &P::PlasterHand)
      .field("PlasterLeg", &P::PlasterLeg)
      .field("SitPlasterHead", &P::SitPlasterHead)
      .field("SitPlasterHand", &P::SitPlasterHand)
      .field("SitPlasterLeg", &P::SitPlasterLeg)
      .field("WalkingStick", &P::WalkingStick)
      .field("chk", &P::chk)
      .field("inPanel", &P::inPanel)
      .field("printLocalPosition", &P::printLocalPosition)
      .field("TempInjury", &P::TempInjury)
      .field("TmpDrag", &P::TmpDrag)
      .field("TempChair", &P::TempChair)
      .field("_blank", &P::_blank)
      .field("_blank2", &P::_blank2)
      .field("_rb", &P::_rb)
      .op("OpenEyes", &P::OpenEyes)
      .op("CloseEyes", &P::CloseEyes)
      .op("ChairColliderOn", &P::ChairColliderOn)
      .op("PickAbleItemsActivated", &P::PickAbleItemsActivated)
      .op("ChangePickingSprite", &P::ChangePickingSprite)
      .op("PlasterActivate", &P::PlasterActivate)
      .op("walkingStickedEnabled", &P::walkingStickedEnabled);
}

}  // namespace game
