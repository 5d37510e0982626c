/*
 * Passes each trigger contact, with its own object, to clearParticlesNearParked; enter forwards to
 * stay, so the first touch is treated like later ones and no state is kept.
 */
#include "game/characters/PlayerPositions1.h"

#include "engine/core/registry.h"
#include "game/characters/character_rules.h"

namespace game {

void PlayerPositions1::onTriggerEnter2D(engine::Collider2D& other) {
  onTriggerStay2D(other);
}

void PlayerPositions1::onTriggerStay2D(engine::Collider2D& other) {
  clearParticlesNearParked(object(), other);
}

SUNNY_REGISTER(PlayerPositions1) {
  engine::describe<PlayerPositions1>("PlayerPositions1")
      .field("baby", &PlayerPositions1::baby)
      .field("adults", &PlayerPositions1::adults)
      .field("parents", &PlayerPositions1::parents);
}

}  // namespace game
