/*
 * Holds the rules that character scripts share: telling kinds apart by name, placing and freezing
 * a character, showing its figures and hand pictures, and counting contacts. Most functions work
 * straight on the objects passed in and skip parts that are missing. Touches and StripContacts do
 * keep state, and need each begin or enter matched by an end or exit for the same collider to stay
 * correct.
 */
#include "game/characters/character_rules.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/shell/SoundManager.h"

namespace game {

using engine::SceneObject;

// The search is case-sensitive and finds the word anywhere: "BabyGirl" is a Baby because that test
// runs first, while "baby" falls through to GrownUp.
CharacterKind kindOf(std::string_view name) {
  if (name.find("Baby") != std::string_view::npos) return CharacterKind::Baby;
  if (name.find("Boy") != std::string_view::npos || name.find("Girl") != std::string_view::npos)
    return CharacterKind::Child;
  return CharacterKind::GrownUp;
}

engine::Vec3 poseFor(CharacterKind kind, engine::Vec3 baby, engine::Vec3 child,
                     engine::Vec3 grownUp) {
  switch (kind) {
    case CharacterKind::Baby:
      return baby;
    case CharacterKind::Child:
      return child;
    case CharacterKind::GrownUp:
      break;
  }
  return grownUp;
}

// The images and sprites are taken by value because the coroutine goes on after the caller's
// arguments may be gone. The waits add up to 0.9 seconds, with the sound due after the first 0.2.
engine::Sequence chewMouthful(engine::Ref<engine::Image> standLips,
                              engine::Ref<engine::Image> sitLips, engine::Sprite closed,
                              engine::Sprite open, int sound) {
  const auto lips = [&](const engine::Sprite& mouth) {
    // The images are tested again at each change of the lips, as a figure may go away during a
    // wait.
    for (const auto* image : {&standLips, &sitLips})
      if (*image) (*image)->sprite = mouth;
  };
  lips(open);
  co_await engine::wait(0.2);
  lips(closed);
  if (sound >= 0)
    if (auto* sounds = SoundManager::Instance.get()) sounds->PlayObjectsSounds(sound);
  co_await engine::wait(0.2);
  lips(open);
  co_await engine::wait(0.2);
  lips(closed);
  co_await engine::wait(0.2);
  lips(open);
  co_await engine::wait(0.1);
  lips(closed);
  co_await engine::nextFrame();
}

bool isCarried(const engine::Ref<DragAndDropOberin>& drag, const SceneObject& o) {
  return drag && drag->draggedObject.get() == &o;
}

void holdStill(SceneObject& o) {
  if (auto* body = o.getComponent<engine::Rigidbody2D>()) {
    // Gravity stays off after this call, so whatever lets the object fall again has to restore the
    // scale.
    body->gravityScale = 0.0f;
    body->setVelocity({0.0f, 0.0f});
  }
}

void show(const engine::Ref<engine::Image>& image, bool on) {
  if (auto* i = image.get()) i->setEnabled(on);
}

void holdPicture(const engine::Component& self, const std::vector<engine::Sprite>& pictures,
                 int index, const engine::Ref<engine::Image>& sitPicker,
                 const engine::Ref<engine::Image>& standPicker) {
  // With 32 pictures, index 31 passes and 32 is reported.
  if (index < 0 || static_cast<std::size_t>(index) >= pictures.size()) {
    self.world().log().error(std::string(self.typeName()) + " on '" + self.object().path() +
                             "': no picture " + std::to_string(index) + " in PickAbleItems");
    return;
  }
  for (const auto& picker : {sitPicker, standPicker}) {
    engine::Image* image = picker.get();
    if (!image) continue;
    image->sprite = pictures[static_cast<std::size_t>(index)];
    // Both the image and its object are switched on, since either may have been turned off when
    // the hand was emptied. The sprite is set before setNativeSize so that the size is the new
    // picture's.
    image->setEnabled(true);
    image->object().setActive(true);
    image->setNativeSize();
  }
}

void showFigure(SceneObject& character, bool sitting) {
  if (auto* standing = character.child(0)) standing->setActive(!sitting);
  if (auto* seated = character.child(1)) seated->setActive(sitting);
}

namespace {

// One row of the strip, found by its object's name; y and the x range are local to that row.
struct StripRow {
  std::string_view name;
  float y;
  int minX, maxX;  // the maximum is excluded
};

constexpr StripRow kStripRows[] = {
    {"Baby", -26.0f, -350, 328},
    {"Adults", 0.0f, -386, 320},
    {"Parents", 36.0f, -396, 409},
};

}  // namespace

void enterStrip(SceneObject& character, engine::Collider2D& stripCollider,
                const engine::Ref<DragAndDropOberin>& drag) {
  if (drag) drag->draggedObject = nullptr;
  holdStill(character);
  if (auto* box = character.getComponent<engine::BoxCollider2D>()) box->isTrigger = true;
  SceneObject* row = stripCollider.object().parent();
  // Without a parent row the character is still released and held, but stays where it is.
  if (!row) return;
  // Read before the change of parent and used afterwards as the local z.
  const float z = character.position().z;
  character.setParent(row, true);
  for (const StripRow& r : kStripRows) {
    if (row->name != r.name) continue;
    // For "Baby" this gives a whole x from -350 to 327. A row whose name is not in the table never
    // gets here, and the character keeps its place and figure under it.
    const int x = character.world()->random().range(r.minX, r.maxX);
    character.transform.localPosition = {static_cast<float>(x), r.y, z};
    showFigure(character, false);
    return;
  }
}

void destroyParticles(SceneObject& o) {
  if (auto* particles = o.getComponent<engine::ParticleSystem>()) o.world()->destroy(*particles);
}

void clearParticlesNearParked(SceneObject& spot, engine::Collider2D& touching) {
  if (spot.childCount() != 1) return;
  SceneObject* parked = spot.child(0);
  if (parked && parked->getComponent<engine::ParticleSystem>())
    destroyParticles(touching.bodyObject());
}

// Drops touches whose collider no longer exists before it searches. The returned pointer is good
// only until the list next changes.
Touches::Touch* Touches::find(engine::Collider2D& other) {
  std::erase_if(touches_, [](const Touch& t) { return !t.other; });
  for (Touch& t : touches_)
    if (t.other.get() == &other) return &t;
  return nullptr;
}

// With two own colliders on one chair, the first call records one pair and returns rulesApply; the
// second raises the count to 2 and returns false. It then takes two calls of end to forget the
// chair.
bool Touches::begin(engine::Collider2D& other, bool rulesApply) {
  Touch* t = find(other);
  if (t) {
    ++t->pairs;
    return false;
  }
  touches_.push_back({other.ref<engine::Collider2D>(), 1, !rulesApply});
  return rulesApply;
}

bool Touches::resume(engine::Collider2D& other, bool rulesApply) {
  Touch* t = find(other);
  if (!t || !t->waiting || !rulesApply) return false;
  // Cleared before answering, so later ticks of the same touch return false.
  t->waiting = false;
  return true;
}

void Touches::end(engine::Collider2D& other) {
  Touch* t = find(other);
  if (t && --t->pairs <= 0)
    std::erase_if(touches_, [&](const Touch& x) { return x.other.get() == &other; });
}

bool StripContacts::enter(engine::Collider2D& strip) {
  std::erase_if(touching_, [](const auto& r) { return !r; });
  const bool fromOutside = touching_.empty();
  // Added once per pair, duplicates included. If two of the character's colliders meet the same
  // row, only the first call returns true, and the row counts as touched until exit has run twice.
  touching_.push_back(strip.ref<engine::Collider2D>());
  return fromOutside;
}

void StripContacts::exit(engine::Collider2D& strip) {
  auto it = std::find_if(touching_.begin(), touching_.end(),
                         [&](const auto& r) { return r.get() == &strip; });
  // Removes a single entry, matching one enter; an unknown collider is ignored.
  if (it != touching_.end()) touching_.erase(it);
}

bool liveContact(const engine::Collider2D& other) {
  return other.enabled() && other.object().activeInHierarchy();
}

}  // namespace game
