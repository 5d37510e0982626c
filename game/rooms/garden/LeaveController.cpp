/*
 * Destroys an object tagged "Leave" as soon as it collides with this one; a collision with another
 * tag changes nothing.
 */
#include "game/rooms/garden/LeaveController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void LeaveController::onCollisionEnter2D(const engine::Collision2D& collision) {
  engine::SceneObject& other = collision.gameObject();
  if (other.tag == "Leave") world().destroy(other);
}

SUNNY_REGISTER(LeaveController) {
  engine::describe<LeaveController>("LeaveController");
}

}  // namespace game
