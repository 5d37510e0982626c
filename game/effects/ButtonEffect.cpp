/*
 * Tilts the object by 5 degrees, then tweens z to -5; at 45 degrees a second a 10 degree sweep
 * takes about 0.22 s.
 */
#include "game/effects/ButtonEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void ButtonEffect::start() {
  object().rotate({0.0f, 0.0f, 5.0f});
  const engine::Vec3 r = object().transform.localEulerAngles;
  world()
      .tweens()
      .rotateTo(object(), {r.x, r.y, -5.0f}, 45.0f)
      .speedBased()
      .ease("linear")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(ButtonEffect) {
  engine::describe<ButtonEffect>("ButtonEffect");
}

}  // namespace game
