/*
 * Keeps the point's tag and skeleton picture in step with whether a character is parked on it,
 * judged by its child count. Enter and stay contacts set chk and inok, stay then shows the
 * skeleton and removes the "Bed" tag, and exit undoes this.
 */
#include "game/characters/PlayerPositions.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/characters/character_rules.h"

namespace game {

void PlayerPositions::onTriggerEnter2D(engine::Collider2D& other) {
  if (object().childCount() != 1) return;
  chk = true;
  inok = true;
  clearParticlesNearParked(object(), other);
}

void PlayerPositions::onTriggerStay2D(engine::Collider2D& other) {
  // A character parked while its touch went on (it was let go over the point) starts here.
  if (object().childCount() == 1 && !chk) onTriggerEnter2D(other);
  if (object().childCount() == 1) {
    inok = true;
    clearParticlesNearParked(object(), other);
  }
  if (chk) {
    if (skeleton) skeleton->setActive(true);
    object().tag = "Untagged";
  }
}

void PlayerPositions::onTriggerExit2D(engine::Collider2D&) {
  // Something leaving while a character is still parked changes nothing; the point is freed only
  // once it has no child.
  if (object().childCount() != 0) return;
  object().tag = "Bed";
  chk = false;
  if (skeleton) skeleton->setActive(false);
}

void PlayerPositions::update() {
  if (!inok) return;
  // Cleared before the work, so particles are destroyed once per request rather than every frame.
  inok = false;
  if (engine::SceneObject* parked = object().child(0)) destroyParticles(*parked);
}

SUNNY_REGISTER(PlayerPositions) {
  engine::describe<PlayerPositions>("PlayerPositions")
      .field("baby", &PlayerPositions::baby)
      .field("adults", &PlayerPositions::adults)
      .field("parents", &PlayerPositions::parents)
      .field("skeleton", &PlayerPositions::skeleton)
      .field("chk", &PlayerPositions::chk)
      .field("inok", &PlayerPositions::inok);
}

}  // namespace game
