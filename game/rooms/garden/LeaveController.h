#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace game {

// A surface that takes away the leaves ("Leave") that land on it.
class LeaveController : public engine::Component {
 public:
  void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
