#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace game {

// The treadmill: where a character of each kind stands on it.
class PlayerPositions1 : public engine::Component {
 public:
  engine::Vec3 baby, adults, parents;  // `adults` is the children's pose, `parents` the grown-ups'

  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
};

}  // namespace game
