/*
 * Takes the position at start as the upper end and tweens to 0.2 below it, so y 3.0 swings to 2.8,
 * half a second each way.
 */
#include "game/effects/DownArrowEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void DownArrowEffect::start() {
  const engine::Vec3 p = object().position();
  world()
      .tweens()
      .moveTo(object(), {p.x, p.y - 0.2f, 0.0f}, 0.5f)
      .ease("easeOutSine")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(DownArrowEffect) {
  engine::describe<DownArrowEffect>("DownArrowEffect");
}

}  // namespace game
