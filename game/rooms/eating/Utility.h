#pragma once

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace game {

// Touch reading for scripts that follow one finger themselves. Class-wide state only.
class Utility {
 public:
  static inline bool status = false;  // the answer of the last isClicked_2D
  static inline engine::Input::Touch::Phase touchPhase = engine::Input::Touch::Phase::Began;
  static inline engine::Vec2 vector2D_getPositonVector2;  // the last touch point, world units

  // Exactly one touch, just begun, on this very collider (the topmost at the touch point).
  static bool isClicked_2D(engine::Collider2D& collider2D);
  // The one touch in world units; the last known point when there is not exactly one touch.
  static engine::Vec2 getPositionVector2(engine::World& world);
  static engine::Input::Touch::Phase getTouched_Phase2D(engine::World& world, int touchedIndex);
};

}  // namespace game
