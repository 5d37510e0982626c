#pragma once

#include "engine/core/component.h"

namespace game {

// A picture that turns clockwise without end, 65 degrees a second.
class RotationAnim : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
