#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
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

// One mouthful on both figures' lips: open, closed, open, closed, a short open, closed. The sound
// of that object number (none when negative) plays as the mouth first closes.
engine::Sequence chewMouthful(engine::Ref<engine::Image> standLips,
                              engine::Ref<engine::Image> sitLips, engine::Sprite closed,
                              engine::Sprite open, int sound = -1);

// Removes the particle effect of an object, when it has one.
void destroyParticles(engine::SceneObject& o);

// A parking spot (X-ray point, treadmill) holding exactly one character that carries a particle
// effect takes the particle effect off whatever touches it.
void clearParticlesNearParked(engine::SceneObject& spot, engine::Collider2D& touching);

// What a character touches, once per other collider however many of the character's own
// colliders overlap it. Its rules answer a touch once, when it begins; a touch that begins while
// the rules do not apply (the finger still carries the character) waits, and counts on the first
// tick after the character is let go over it.
class Touches {
 public:
  // A pair began to overlap: true when the rules answer it now.
  bool begin(engine::Collider2D& other, bool rulesApply);
  // A pair still overlaps: true when a waiting touch is answered now.
  bool resume(engine::Collider2D& other, bool rulesApply);
  void end(engine::Collider2D& other);

 private:
  struct Touch {
    engine::Ref<engine::Collider2D> other;
    int pairs = 0;
    bool waiting = false;
  };
  Touch* find(engine::Collider2D& other);
  std::vector<Touch> touches_;
};

// The strip colliders a character overlaps, once per pair of colliders. Only a touch that begins
// while the character touches no row at all brings it into the strip: one carried from a row into
// the next still touches the first, and a collider of its own switching to solid on release
// touches the row anew while another of its colliders still does.
class StripContacts {
 public:
  // True when this contact brings the character into the strip.
  bool enter(engine::Collider2D& strip);
  void exit(engine::Collider2D& strip);

 private:
  std::vector<engine::Ref<engine::Collider2D>> touching_;  // once per contact pair
};

// A contact that is still worth answering: the other collider is enabled and its object active
// (an item already taken through one of the character's colliders is not taken twice).
bool liveContact(const engine::Collider2D& other);

}  // namespace game
