/*
 * Repeats one full turn of -360 degrees, about 5.5 s at this speed; it ends where it began, so the
 * restart doesn't show.
 */
#include "game/effects/RotationAnim.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void RotationAnim::start() {
  world()
      .tweens()
      .rotateBy(object(), {0.0f, 0.0f, -360.0f}, 65.0f)
      .speedBased()
      .ease("linear")
      .loop(engine::LoopType::Loop);
}

SUNNY_REGISTER(RotationAnim) {
  engine::describe<RotationAnim>("RotationAnim");
}

}  // namespace game
