/*
 * Catches an object tagged "Fruit" on touch: ends its drag, switches its physics off and hangs it
 * below this object.
 */
#include "game/rooms/cafeteria/JugColliderController.h"

#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "game/characters/DragAndDropOberin.h"

namespace game {

namespace {
constexpr engine::Vec3 kInJug{-7.0f, -14.0f, 0.0f};
}

void JugColliderController::onTriggerEnter2D(engine::Collider2D& other) {
  engine::SceneObject& fruit = other.object();
  if (fruit.tag != "Fruit") return;
  if (auto* drag = DragAndDropOberin::Instance()) drag->draggedObject = nullptr;
  other.setEnabled(false);
  if (auto* body = other.attachedRigidbody()) body->setSimulated(false);
  fruit.setParent(&object(), false);
  // Set after setParent, because a local position counts from the new parent; the other order
  // would measure it from the old one.
  fruit.transform.localPosition = kInJug;
}

SUNNY_REGISTER(JugColliderController) {
  engine::describe<JugColliderController>("JugColliderController");
}

}  // namespace game
