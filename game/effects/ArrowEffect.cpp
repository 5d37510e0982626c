/*
 * Starts a linear back-and-forth tween of the object's x scale towards 0.98, keeping y and z.
 */
#include "game/effects/ArrowEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void ArrowEffect::start() {
  auto& tw = world().tweens();
  const engine::Vec3 s = object().transform.localScale;
  // Being speed based, 0.1 is a rate: from x 1.0 the 0.02 takes about 0.2 seconds.
  tw.scaleTo(object(), {0.98f, s.y, s.z}, 0.1f)
      .speedBased()
      .ease("linear")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(ArrowEffect) {
  engine::describe<ArrowEffect>("ArrowEffect");
}

}  // namespace game
