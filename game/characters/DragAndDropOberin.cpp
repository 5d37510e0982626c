#include "game/characters/DragAndDropOberin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/camera.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/characters/CharacterScript.h"
#include "game/characters/PlayerPositions.h"
#include "game/characters/PlayerSittingController.h"
#include "game/rooms/cafeteria/Cafeteria.h"
#include "game/rooms/heart/HeartPatient.h"
#include "game/rooms/reception/ReceptionScene.h"
#include "game/shell/SoundManager.h"

namespace game {

using engine::BoxCollider2D;
using engine::Rigidbody2D;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr std::array<std::string_view, 6> kNeverPicked = {"surface", "Chair", "CharacterPanel",
                                                          "Color",   "Bed",   "Face"};

void setTrigger(const SceneObject& o, bool trigger) {
  if (auto* box = o.getComponent<BoxCollider2D>()) box->isTrigger = trigger;
}

void setLocalZ(SceneObject& o, float z) {
  o.transform.localPosition.z = z;
}

// The room-change arrows and their room pictures stand in a band this wide (reference pixels) at
// each side of the picture (shell/ring_arrows.json). Whatever came to rest there was hidden
// behind an arrow, and a press on it pressed the arrow too.
constexpr float kArrowBand = 200.0f;

// The nearest world x to `x` at which something `halfWidth` canvas units wide stays clear of both
// bands.
float clearOfArrows(const engine::Camera& cam, float x, float halfWidth) {
  const float left = cam.screenToWorld({kArrowBand + halfWidth, 0.0f}).x;
  const float right = cam.screenToWorld({engine::kReferenceWidth - kArrowBand - halfWidth, 0.0f}).x;
  return left < right ? std::clamp(x, left, right) : 0.5f * (left + right);
}

// What a press on `o` takes: `o` itself, or, on a spot that holds a parked person, the person.
// The X-ray point is untagged while it holds someone (so that it takes nobody else); taken
// itself, it has no body to fall with and left the person hanging wherever it was let go.
SceneObject* takenBy(SceneObject& o) {
  if (!o.getComponent<game::PlayerPositions>()) return &o;
  SceneObject* parked = o.child(0);
  return parked && parked->getComponent<game::CharacterScript>() ? parked : nullptr;
}

void disableAnimation(const SceneObject& o) {
  if (auto* anim = o.getComponent<engine::Animation>()) anim->setEnabled(false);
}

}  // namespace

bool DragAndDropOberin::neverPicked(const SceneObject& o) {
  for (auto tag : kNeverPicked)
    if (o.tag == tag) return true;
  return false;
}

bool DragAndDropOberin::HasInput() const {
  return world().input().pointerHeld();
}

Vec2 DragAndDropOberin::CurrentTouchPosition() const {
  const engine::Camera* cam = world().mainCamera();
  if (!cam) {
    if (!warnedNoCamera_)
      world().log().error("DragAndDropOberin on '" + object().path() +
                          "': the room has no main camera, so touches cannot be placed");
    warnedNoCamera_ = true;
    return {};
  }
  return cam->screenToWorld(world().input().pointerPosition()).xy();
}

void DragAndDropOberin::awake() {
  _instance = ref<DragAndDropOberin>();
}

void DragAndDropOberin::setPicking(bool on) {
  // Let go at once: kept on the finger, it would stay a trigger and fall through the floor.
  if (!on && draggingItem) DropItem();
  picking_ = on;
}

void DragAndDropOberin::update() {
  if (picking_ && HasInput()) {
    DragOrPickUp();
    return;
  }
  setScrolling(true);
  if (draggingItem) DropItem();
}

void DragAndDropOberin::fixedUpdate() {
  // Released: the object turns solid already on the physics tick, before the frame tick drops it.
  if (!HasInput() && draggedObject) setTrigger(*draggedObject, false);
  bringBackFallen();
  keepPeopleApart();
  keepClearOfStarBar();
}

bool DragAndDropOberin::isLoose(const SceneObject& o) const {
  const auto* body = o.getComponent<Rigidbody2D>();
  return body && body->simulated && body->bodyType == Rigidbody2D::BodyType::Dynamic &&
         o.activeInHierarchy() && !(draggingItem && draggedObject.get() == &o);
}

namespace {

// A person of the room (not of the strip) that is not on the finger.
const CharacterScript* personInRoom(const SceneObject& o, const SceneObject* carried) {
  if (&o == carried || !o.activeInHierarchy()) return nullptr;
  const auto* person = o.getComponent<CharacterScript>();
  return person && !person->inPanel ? person : nullptr;
}

// Standing on the floor and free to move: not seated, parked or held still, and not falling.
bool canStepAside(const SceneObject& o, const CharacterScript& person) {
  if (person.TempChair) return false;
  const auto* body = o.getComponent<Rigidbody2D>();
  return body && body->simulated && body->bodyType == Rigidbody2D::BodyType::Dynamic &&
         body->gravityScale > 0.0f && std::abs(body->velocity().y) < 0.05f;
}

}  // namespace

void DragAndDropOberin::keepPeopleApart() {
  const engine::Camera* cam = world().mainCamera();
  if (!cam || !ItemParent) return;
  // Side by side people may overlap by this much of their widths; closer, the later one moves.
  constexpr float kOverlap = 0.4f;
  constexpr float kStepSpeed = 3.0f;  // world units a second: a quick side step
  const float step = kStepSpeed * engine::Time::fixedDeltaTime;
  const SceneObject* carried = draggingItem ? draggedObject.get() : nullptr;
  const auto& children = ItemParent->children();
  // People let go earlier and since parked elsewhere (the X-ray point, the treadmill, a chair
  // that carries them) are in the way too: one let go over them stood in front and hid them.
  std::erase_if(letGoPeople_, [](const engine::Ref<SceneObject>& p) { return !p; });
  // Later siblings were let go later (a pick makes its object the last child): they step aside.
  for (std::size_t j = 0; j < children.size(); ++j) {
    SceneObject& mover = *children[j];
    const CharacterScript* moverScript = personInRoom(mover, carried);
    if (!moverScript || !canStepAside(mover, *moverScript)) continue;
    const Vec3 at = mover.position();
    const auto inTheWay = [&](const SceneObject& other) {
      if (!personInRoom(other, carried)) return false;
      const Vec3 there = other.position();
      const float apart = (1.0f - kOverlap) * 0.5f * (mover.rect.size.x + other.rect.size.x) /
                          engine::kCanvasUnitsPerWorldUnit;
      const float tall =
          0.5f * (mover.rect.size.y + other.rect.size.y) / engine::kCanvasUnitsPerWorldUnit;
      return std::abs(at.x - there.x) < apart && std::abs(at.y - there.y) < tall;
    };
    const SceneObject* other = nullptr;
    for (std::size_t i = 0; i < j && !other; ++i)
      if (inTheWay(*children[i])) other = children[i].get();
    for (const auto& parked : letGoPeople_)
      if (!other && parked->parent() != ItemParent.get() && inTheWay(*parked)) other = parked.get();
    if (!other) continue;
    const float dx = at.x - other->position().x;
    // Away from the other; from the very same spot, towards the middle of the picture.
    const float middle = cam->screenToWorld({engine::kReferenceWidth / 2.0f, 0.0f}).x;
    float direction = dx != 0.0f ? (dx > 0.0f ? 1.0f : -1.0f) : (at.x < middle ? 1.0f : -1.0f);
    const float next = at.x + direction * step;
    // No room there before the arrows: the other way.
    if (next != clearOfArrows(*cam, next, 0.5f * mover.rect.size.x)) direction = -direction;
    mover.setPosition({at.x + direction * step, at.y, at.z});
  }
}

void DragAndDropOberin::bringBackFallen() {
  const engine::Camera* cam = world().mainCamera();
  if (!cam || !ItemParent) return;
  // Out of the picture by more than this (reference pixels): fallen past the floor's end, pushed
  // through it when dropped deep inside, or flung off the side.
  constexpr float kMargin = 200.0f;
  for (const auto& child : ItemParent->children()) {
    SceneObject& o = *child;
    if (!isLoose(o)) continue;
    auto* body = o.getComponent<Rigidbody2D>();
    const Vec2 s = cam->worldToScreen(o.position());
    if (s.x >= -kMargin && s.x <= engine::kReferenceWidth + kMargin &&
        s.y <= engine::kReferenceHeight + kMargin)
      continue;
    // It drops back in from the top of the picture, above where it left, and lands on the floor
    // like anything let go: nothing a child played with is ever gone.
    const Vec3 back = cam->screenToWorld({s.x, 0.0f});
    o.setPosition({clearOfArrows(*cam, back.x, 0.5f * o.rect.size.x), back.y, o.position().z});
    body->setVelocity({0.0f, 0.0f});
    body->setAngularVelocity(0.0f);
    world().log().info("brought back " + o.path() + ", which had left the picture");
  }
}

void DragAndDropOberin::keepClearOfStarBar() {
  if (starBarLookedUpAt_ != world().structureVersion()) {
    starBarLookedUpAt_ = world().structureVersion();
    SceneObject* found = world().find("star_bar");
    starBar_ =
        found ? engine::Ref<SceneObject>(found->shared_from_this()) : engine::Ref<SceneObject>();
  }
  const SceneObject* bar = starBar_.get();
  const engine::Camera* cam = world().mainCamera();
  if (!bar || !bar->activeInHierarchy() || !cam || !ItemParent) return;
  const engine::ScreenRect behind = engine::screenRectOf(*bar);
  for (const auto& child : ItemParent->children()) {
    SceneObject& o = *child;
    // Only what rests on something: a thing falling past the bar (out of the strip) is on its
    // way down, and one held still (gravity off: set on a shelf, held by a surface) stays put.
    if (!isLoose(o)) continue;
    auto* body = o.getComponent<Rigidbody2D>();
    if (body->gravityScale <= 0.0f || std::abs(body->velocity().y) >= 0.05f) continue;
    const engine::ScreenRect r = engine::screenRectOf(o);
    const Vec2 middle = r.center();
    // Its middle hidden: what stands on the shelf under the bar only has its top behind it.
    if (!behind.contains(middle)) continue;
    // It hops out at the nearer end, at the same height, and falls from there onto whatever is
    // below: slid along, it shoved the things it passed off their places.
    const float halfWidth = 0.5f * r.width() + 2.0f;
    const float x =
        middle.x < behind.center().x ? behind.left - halfWidth : behind.right + halfWidth;
    const Vec3 at = o.position();
    o.setPosition({at.x + cam->screenToWorld({x, 0.0f}).x - cam->screenToWorld({middle.x, 0.0f}).x,
                   at.y, at.z});
    body->setVelocity({0.0f, 0.0f});
  }
}

void DragAndDropOberin::setScrolling(bool on) {
  if (CurrentScroll) CurrentScroll->horizontal = on;
}

void DragAndDropOberin::DragOrPickUp() {
  if (!world().mainCamera()) {
    CurrentTouchPosition();  // reports the missing camera once
    return;
  }
  const Vec2 p = CurrentTouchPosition();
  if (draggedObject && draggingItem)
    carry(*draggedObject, p);
  else
    pick(p);
}

void DragAndDropOberin::carry(SceneObject& o, Vec2 p) {
  setScrolling(false);
  setLocalZ(o, 0.0f);
  const Vec2 at = p + touchOffset;
  o.setPosition({at.x, at.y, 0.0f});
  if (auto* body = o.getComponent<Rigidbody2D>()) {
    body->gravityScale = 1.0f;
    // The finger holds it still: speed gathered under gravity while carried would make the
    // release a slam instead of a fall.
    body->setVelocity({0.0f, 0.0f});
  }
  if (auto* player = o.getComponent<PlayerSittingController>()) carryCharacter(o, *player);

  if (o.tag == "Coin") {
    if (auto* reception = world().findObjectOfType<ReceptionScene>())
      reception->CoinIndicatorController(true);
  } else if (o.tag == "OvenItem") {
    Cafeteria* cafeteria = Cafeteria::_instance.get();
    if (cafeteria && cafeteria->OvenIndicator && !cafeteria->OvenIndicator->object().activeSelf()) {
      cafeteria->OvenIndicator->object().setActive(true);
      if (cafeteria->OvenitemIndicator) cafeteria->OvenitemIndicator->object().setActive(false);
    }
  } else if (o.tag == "Baby") {
    disableAnimation(o);
  }
}

void DragAndDropOberin::carryCharacter(SceneObject& o, PlayerSittingController& player) {
  _tempPlayer = player.ref<PlayerSittingController>();
  player.inPanel = false;
  // Inactive figures too: the standing figure that ChairColliderOn brings back must not be solid.
  // Done on every frame of the carry: the list keeps its room, and nothing is gathered apart.
  tempCollider.clear();
  o.forEachInChildren<BoxCollider2D>(
      [this](BoxCollider2D& box) {
        box.isTrigger = true;
        tempCollider.push_back(box.ref<BoxCollider2D>());
      },
      true);
  if (IsSitOnChair) player.ChairColliderOn();

  // Heart patient room: the runner was just carried off the treadmill, so it stops and is free.
  if (world().rooms().activeName() != "7-HeartPatient") return;
  SceneObject* treadmill = world().find("RunningMachineCollider1");
  if (!treadmill || treadmill->childCount() != 0) return;
  world().tweens().pause(o);
  o.transform.localScale = {1.0f, 1.0f, 0.0f};
  disableAnimation(o);
  if (auto* heart = HeartPatient::_instance.get()) heart->WalkingMachineClicked();
  if (auto* box = treadmill->getComponent<BoxCollider2D>()) box->setEnabled(true);
  treadmill->name = "RunningMachineCollider";
}

void DragAndDropOberin::pick(Vec2 p) {
  // The ray runs outwards from the world origin through the touch point; at the origin itself
  // there is no such line, so it points up.
  const float len = p.length();
  const Vec2 direction = len > 1e-6f ? p * (1.0f / len) : Vec2{0.0f, 1.0f};
  const engine::RaycastHit2D hit = engine::physics(world()).raycast(p, direction, kPickReach);
  if (!hit) return;
  SceneObject* taken = takenBy(hit.collider->bodyObject());
  if (!taken || neverPicked(*taken)) return;
  SceneObject& o = *taken;

  draggingItem = true;
  draggedObject = o.shared_from_this();
  // Remembered so that those let go later step aside even once this one is parked elsewhere.
  if (o.getComponent<CharacterScript>() &&
      std::none_of(letGoPeople_.begin(), letGoPeople_.end(),
                   [&](const engine::Ref<SceneObject>& known) { return known.get() == &o; }))
    letGoPeople_.push_back(o.shared_from_this());
  touchOffset = o.position().xy() - p;
  // A new pick starts afresh: a character taken from the finger earlier is no longer carried.
  _tempPlayer = nullptr;
  tempCollider.clear();

  if (o.tag == "chok") o.setEulerAngles({0.0f, 0.0f, -45.0f});
  if (auto* body = o.getComponent<Rigidbody2D>()) body->setSimulated(true);
  setTrigger(o, true);
  if (ItemParent) o.setParent(ItemParent.get(), true);
  o.setAsLastSibling();
  setLocalZ(o, 0.0f);
  const Vec3 w = o.position();
  o.setPosition({w.x, w.y, 0.0f});
}

void DragAndDropOberin::DropItem() {
  SceneObject* o = draggedObject.get();
  if (o) {
    draggingItem = false;
    setLocalZ(*o, 1.0f);
    if (o->name == "bucket") {
      if (bucketSound) bucketSound->play();
    } else if (auto* sound = SoundManager::Instance.get()) {
      sound->playClick();
    }
    setTrigger(*o, false);
    if (const engine::Camera* cam = world().mainCamera()) {
      const Vec3 at = o->position();
      const float x = clearOfArrows(*cam, at.x, 0.5f * o->rect.size.x);
      if (x != at.x) o->setPosition({x, at.y, at.z});
    }

    if (o->tag == "Coin") {
      if (auto* reception = world().findObjectOfType<ReceptionScene>())
        reception->CoinIndicatorController(false);
    }
    if (o->tag == "OvenItem") {
      Cafeteria* cafeteria = Cafeteria::_instance.get();
      if (cafeteria && cafeteria->OvenIndicator)
        cafeteria->OvenIndicator->object().setActive(false);
    }
    if (o->name == "Bursh") {
      if (auto* body = o->getComponent<Rigidbody2D>()) {
        body->gravityScale = 0.0f;
        body->setVelocity({0.0f, 0.0f});
      }
      o->transform.localPosition = {-746.0f, -161.0f, 0.0f};
      setTrigger(*o, true);
    }
    if (_tempPlayer) {
      for (const auto& box : tempCollider)
        if (box) box->isTrigger = false;
    }
  }
  draggedObject = nullptr;
  _tempPlayer = nullptr;
}

SUNNY_REGISTER(DragAndDropOberin) {
  engine::describe<DragAndDropOberin>("DragAndDropOberin")
      .field("draggingItem", &DragAndDropOberin::draggingItem)
      .field("draggedObject", &DragAndDropOberin::draggedObject)
      .field("touchOffset", &DragAndDropOberin::touchOffset)
      .field("ItemParent", &DragAndDropOberin::ItemParent)
      .field("bucketSound", &DragAndDropOberin::bucketSound)
      .field("CurrentScroll", &DragAndDropOberin::CurrentScroll)
      .field("IsSitOnChair", &DragAndDropOberin::IsSitOnChair)
      .field("_tempPlayer", &DragAndDropOberin::_tempPlayer)
      .field("tempCollider", &DragAndDropOberin::tempCollider)
      .op("DragOrPickUp", &DragAndDropOberin::DragOrPickUp)
      .op("DropItem", &DragAndDropOberin::DropItem);
}

}  // namespace game
