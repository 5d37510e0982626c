#pragma once

#include "engine/core/component.h"

namespace game {

// A picture that punches out in size and springs back, over and over.
class punchScale : public engine::Component {
 public:
  float x = 0.2f;  // punch amount on each axis
  float y = 0.2f;
  float time = 1.0f;  // seconds of one punch

  void start() override;
};

}  // namespace game
