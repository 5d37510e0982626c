#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace game {

// A surface that catches what is dropped on it: the object stops, stays on it as its child and
// the surface's first child (a sparkle) plays. Objects tagged "Male", the characters and whatever
// does not fall (held up where it was made) are left alone.
class FrigItemColliderController : public engine::Component {
 public:
  bool chk = false;  // something touches the surface

  void onCollisionEnter2D(const engine::Collision2D& collision) override;
  void onCollisionStay2D(const engine::Collision2D& collision) override;
  void onCollisionExit2D(const engine::Collision2D& collision) override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  void hold(engine::SceneObject& o);
  void sparkle(bool on);
};

}  // namespace game
