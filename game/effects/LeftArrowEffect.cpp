/*
 * Takes the position at start as the left end and tweens x to 0.2 more, so 1.0 swings to 1.2, half
 * a second each way.
 */
#include "game/effects/LeftArrowEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void LeftArrowEffect::start() {
  const engine::Vec3 p = object().position();
  world()
      .tweens()
      .moveTo(object(), {p.x + 0.2f, p.y, 0.0f}, 0.5f)
      .ease("easeOutSine")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(LeftArrowEffect) {
  engine::describe<LeftArrowEffect>("LeftArrowEffect");
}

}  // namespace game
