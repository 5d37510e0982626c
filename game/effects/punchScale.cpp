/*
 * Starts one looping punch tween on the object's scale, with the amounts and length read once at
 * start; z is left unpunched.
 */
#include "game/effects/punchScale.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void punchScale::start() {
  world().tweens().punchScale(object(), {x, y, 0.0f}, time).loop(engine::LoopType::Loop);
}

SUNNY_REGISTER(punchScale) {
  engine::describe<punchScale>("punchScale")
      .field("x", &punchScale::x)
      .field("y", &punchScale::y)
      .field("time", &punchScale::time);
}

}  // namespace game
