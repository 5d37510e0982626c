#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace game {

// The X-ray point: where a character of each kind stands on it, and the skeleton picture shown
// while one does. While a character is parked here the point is no longer a "Bed".
class PlayerPositions : public engine::Component {
 public:
  engine::Vec3 baby, adults, parents;  // `adults` is the children's pose, `parents` the grown-ups'
  engine::Ref<engine::SceneObject> skeleton;
  bool chk = false;   // a character is on the point
  bool inok = false;  // the parked character's particle effect goes on the next frame tick

  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace game
