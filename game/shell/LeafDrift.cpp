/*
 * Moves a leaf down by elapsed time while its sideways place and tilt are worked out afresh from
 * one sine wave around a base line. Dragging moves that base line, and the leaf destroys itself
 * once it is out of view or too old.
 */
#include "game/shell/LeafDrift.h"

#include <cmath>
#include <numbers>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

void LeafDrift::start() {
  // A random phase keeps leaves that start together from swaying in step.
  phase_ = world().random().range(0.0f, 2.0f * std::numbers::pi_v<float>);
  baseX_ = object().transform.localPosition.x;
}

void LeafDrift::update() {
  const float dt = world().time().deltaTime;
  age_ += dt;
  auto& t = object().transform;
  // A leaf in the finger goes where the finger goes, and drifts on from where it is let go.
  const DragAndDropOberin* drag = DragAndDropOberin::Instance();
  if (drag && drag->draggedObject == &object()) {
    // Age still grows while the leaf is held, but returning here skips the removal test, so it
    // cannot vanish from the finger.
    baseX_ = t.localPosition.x;
    return;
  }
  const float period = swayPeriod > 0.01f ? swayPeriod : 0.01f;
  // With phase 0 and a period of 3, age 0.75 gives a wave of 1: x is 45 right of the base and the
  // tilt is 25 degrees.
  const float wave = std::sin(2.0f * std::numbers::pi_v<float> * age_ / period + phase_);
  t.localPosition.y -= fallSpeed * dt;
  t.localPosition.x = baseX_ + swayAmplitude * wave;
  t.localEulerAngles.z = tilt * wave;
  if (offScreen() || age_ >= maxLifetime) world().destroy(object());
}

bool LeafDrift::offScreen() const {
  const engine::Camera* cam = world().mainCamera();
  if (!cam) return false;
  const engine::Vec2 p = cam->worldToScreen(object().position());
  // The top edge is left out on purpose: a leaf above it has yet to fall into view.
  return p.y > engine::kReferenceHeight + margin || p.x < -margin ||
         p.x > engine::kReferenceWidth + margin;
}

SUNNY_REGISTER(LeafDrift) {
  engine::describe<LeafDrift>("LeafDrift")
      .field("fallSpeed", &LeafDrift::fallSpeed)
      .field("swayAmplitude", &LeafDrift::swayAmplitude)
      .field("swayPeriod", &LeafDrift::swayPeriod)
      .field("tilt", &LeafDrift::tilt)
      .field("margin", &LeafDrift::margin)
      .field("maxLifetime", &LeafDrift::maxLifetime);
}

}  // namespace game
