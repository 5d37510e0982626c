#pragma once

#include "engine/core/world.h"

namespace game {

// The bite rule of an EatScript food: a bite only counts inside a fixed rectangle of the world.
class FinalScene {
 public:
  explicit FinalScene(engine::Component& owner) : owner_(owner) {}

  // Bounds are exclusive, in world units.
  static constexpr float kLeft = -2.4f, kRight = 2.4f, kBottom = -1.91f, kTop = 0.0f;

  // A bite mark and the eating sound at a world point inside the rectangle; nothing elsewhere.
  void AddMask(float x, float y);

 private:
  engine::Component& owner_;  // the EatScript that owns this, so it never outlives it
};

}  // namespace game
