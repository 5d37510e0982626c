#pragma once

#include "engine/core/component.h"

namespace game {

// A cloud that drifts to a point past the right edge of the sky and back, for ever.
class CloudMovement : public engine::Component {
 public:
  static constexpr float kFarX = 12.78f;  // world x
  static constexpr float kSeconds = 30.0f;

  void start() override;
};

}  // namespace game
