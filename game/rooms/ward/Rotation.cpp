/*
 * Turns its object five degrees at start, then leaves a looping linear tween to spin it, with no
 * per-frame update.
 */
#include "game/rooms/ward/Rotation.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void Rotation::start() {
  object().rotate({0.0f, 0.0f, 5.0f});
  world()
      .tweens()
      .rotateTo(object(), {0.0f, 0.0f, 15000.0f}, 200.0f)
      .speedBased()
      .ease("linear")
      .loop(engine::LoopType::Loop);
}

SUNNY_REGISTER(Rotation) {
  engine::describe<Rotation>("Rotation");
}

}  // namespace game
