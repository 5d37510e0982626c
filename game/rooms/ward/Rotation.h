#pragma once

#include "engine/core/component.h"

namespace game {

// A decoration that spins without end.
class Rotation : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
