#pragma once

#include "engine/core/component.h"

namespace game {

// A surface that stops whatever touches it from falling.
class Collision : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
