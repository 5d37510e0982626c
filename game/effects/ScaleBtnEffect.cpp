/*
 * Tweens x and y to 1.1 in half a second each way, while z keeps the scale the object had at
 * start.
 */
#include "game/effects/ScaleBtnEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void ScaleBtnEffect::start() {
  const engine::Vec3 s = object().transform.localScale;
  world()
      .tweens()
      .scaleTo(object(), {1.1f, 1.1f, s.z}, 0.5f)
      .ease("easeOutElastic")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(ScaleBtnEffect) {
  engine::describe<ScaleBtnEffect>("ScaleBtnEffect");
}

}  // namespace game
