/*
 * Catches falling objects that touch a surface: hold makes them children and ends their fall,
 * while chk and the sparkle mark the contact. Objects can arrive as collisions or as triggers, and
 * hold itself turns a box into a trigger, so both kinds of event are handled. leftAlone filters
 * every event, and it also passes over held bodies until something gives them gravity again.
 */
#include "game/rooms/reception/FrigItemColliderController.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "game/characters/DragAndDropOberin.h"
#include "game/characters/PlayerSittingController.h"

namespace game {

namespace {
bool leftAlone(const engine::SceneObject& o) {
  // Characters sit, stand and lie by their own scripts; a surface never takes them. Nor what
  // rests where it was made (printed sheets, tokens, the coins in their box): only what falls.
  if (o.tag == "Male" || o.getComponent<PlayerSittingController>() != nullptr) return true;
  auto* body = o.getComponent<engine::Rigidbody2D>();
  // An object without a body gives false here, so it is caught like a falling one.
  return body && body->gravityScale == 0.0f;
}
}  // namespace

void FrigItemColliderController::hold(engine::SceneObject& o) {
  o.setParent(&object(), true);
  if (auto* box = o.getComponent<engine::BoxCollider2D>()) box->isTrigger = true;
  if (auto* body = o.getComponent<engine::Rigidbody2D>()) {
    body->gravityScale = 0.0f;
    // Zero gravity alone would not stop a body already moving, so its velocity is cleared too.
    body->setVelocity({0.0f, 0.0f});
  }
}

void FrigItemColliderController::sparkle(bool on) {
  // The effect has to be the first child, since held objects become children as well.
  if (object().childCount() == 0) return;
  if (auto* effect = object().child(0)->getComponent<engine::ParticleSystem>()) {
    if (on)
      effect->play();
    else
      effect->stop();
  }
}

void FrigItemColliderController::onCollisionEnter2D(const engine::Collision2D& collision) {
  engine::SceneObject& o = collision.collider->bodyObject();
  if (leftAlone(o)) return;
  hold(o);
  chk = true;
  sparkle(true);
}

void FrigItemColliderController::onTriggerEnter2D(engine::Collider2D& other) {
  engine::SceneObject& o = other.bodyObject();
  if (leftAlone(o)) return;
  // Still under the finger: the child is only passing over the surface.
  auto* controller = DragAndDropOberin::Instance();
  if (controller && controller->draggedObject.get() == &o) return;
  hold(o);
  chk = true;
  sparkle(true);
}

void FrigItemColliderController::onCollisionStay2D(const engine::Collision2D& collision) {
  engine::SceneObject& o = collision.collider->bodyObject();
  if (leftAlone(o)) return;
  auto* controller = DragAndDropOberin::Instance();
  // An object let go while touching is still caught here, and one already held is not parented
  // again.
  if ((controller && controller->draggedObject.get() == &o) || o.parent() == &object()) return;
  world().log().info("chking");
  hold(o);
}

void FrigItemColliderController::onTriggerExit2D(engine::Collider2D& other) {
  if (leftAlone(other.bodyObject())) return;
  chk = false;
  if (object().childCount() == 0) return;
  world().log().info("trigger_chk");
  sparkle(false);
}

void FrigItemColliderController::onCollisionExit2D(const engine::Collision2D& collision) {
  if (leftAlone(collision.collider->bodyObject())) return;
  chk = false;
  sparkle(false);
}

SUNNY_REGISTER(FrigItemColliderController) {
  engine::describe<FrigItemColliderController>("FrigItemColliderController")
      .field("chk", &FrigItemColliderController::chk);
}

}  // namespace game
