#include "game/rooms/eating/Collision.h"

#include "engine/core/registry.h"
#include "engine/physics/physics.h"

namespace game {

namespace {
// The speed it had goes too: without gravity it would otherwise drift on for ever.
void stopFalling(engine::Rigidbody2D* body) {
  if (!body) return;
  body->gravityScale = 0.0f;
  body->setVelocity({0.0f, 0.0f});
}
}  // namespace

void Collision::onTriggerEnter2D(engine::Collider2D& other) {
  stopFalling(other.attachedRigidbody());
}

void Collision::onCollisionEnter2D(const engine::Collision2D& collision) {
  stopFalling(collision.rigidbody);
}

SUNNY_REGISTER(Collision) {
  engine::describe<Collision>("Collision");
}

}  // namespace game
