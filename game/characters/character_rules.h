#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/graphics.h"

namespace game {

class DragAndDropOberin;

// What a character is, read from its name: "Baby" first, then "Boy" or "Girl", else a grown-up.
enum class CharacterKind { Baby, Child, GrownUp };
CharacterKind kindOf(std::string_view name);

// The pose of a kind among the three that a parking spot holds.
engine::Vec3 poseFor(CharacterKind kind, engine::Vec3 baby, engine::Vec3 child,
                     engine::Vec3 grownUp);

// True while the finger carries this very object.
bool isCarried(const engine::Ref<DragAndDropOberin>& drag, const engine::SceneObject& o);

// Holds the body still where a script put it: no gravity, no speed.
void holdStill(engine::SceneObject& o);

// Shows or hides a picture (its image's enabled flag); nothing when it is not set.
void show(const engine::Ref<engine::Image>& image, bool on);

// Both hands (the sitting and the standing figure's) show picture `index`, at its own size; a
// missing picture is reported and leaves the hands as they were.
void holdPicture(const engine::Component& self, const std::vector<engine::Sprite>& pictures,
                 int index, const engine::Ref<engine::Image>& sitPicker,
                 const engine::Ref<engine::Image>& standPicker);

// Child 0 (standing) or child 1 (sitting) is the one shown.
void showFigure(engine::SceneObject& character, bool sitting);

// Back into the character strip: taken from the finger, held still as a trigger under the row
// that the strip collider belongs to, at a random place of that row, standing.
void enterStrip(engine::SceneObject& character, engine::Collider2D& stripCollider,
                const engine::Ref<DragAndDropOberin>& drag);

// Removes the particle effect of an object, when it has one.
void destroyParticles(engine::SceneObject& o);

// A parking spot (X-ray point, treadmill) holding exactly one character that carries a particle
// effect takes the particle effect off whatever touches it.
void clearParticlesNearParked(engine::SceneObject& spot, engine::Collider2D& touching);

// The rules of a character for what it touches run once a contact has started while they apply.
// A contact that starts while the finger still carries the character waits here, and counts on
// the first tick after the character is let go over it; one that ends is forgotten.
class PendingContacts {
 public:
  void add(engine::Collider2D& other);
  // True (and forgotten) when this contact was waiting.
  bool take(engine::Collider2D& other);
  void remove(engine::Collider2D& other);

 private:
  std::vector<engine::Ref<engine::Collider2D>> waiting_;
};

// The strip colliders a character overlaps. A character carried from one row of the strip into
// the next still overlaps the first when it meets the second: that is not a return to the strip.
class StripContacts {
 public:
  // True when this contact brings the character into the strip (it touched no other row).
  bool enter(engine::Collider2D& strip);
  void exit(engine::Collider2D& strip);

 private:
  std::vector<engine::Ref<engine::Collider2D>> touching_;  // once per contact pair
};

// A contact that is still worth answering: the other collider is enabled and its object active
// (an item already taken through one of the character's colliders is not taken twice).
bool liveContact(const engine::Collider2D& other);

}  // namespace game
