#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace game {

// Swings its object once into a new angle about one axis, then removes itself.
class SlideEffect : public engine::Component {
 public:
  float angle = 0.0f;
  float time = 1.0f;
  float speed = 0.0f;      // degrees a second; 0: the swing takes `time`
  std::string axis = "z";  // "x", "y" or "z"
  // True while no swing is under way (shared by every SlideEffect, for the whole run).
  static inline bool isSlideEffectDone = true;

  engine::Sequence slideEffect(float angle, float time, float speed, std::string axis);
  // The swing with the values set on the object (for buttons and animation events).
  void slide();
  void rotateDone();
};

}  // namespace game
