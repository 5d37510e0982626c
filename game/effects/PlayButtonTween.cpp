/*
 * Tweens the scale from whatever the object has at start to 1.06 in x and y, 0.3 seconds each way.
 */
#include "game/effects/PlayButtonTween.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void PlayButtonTween::start() {
  world()
      .tweens()
      .scaleTo(object(), {1.06f, 1.06f, 0.0f}, 0.3f)
      .ease("linear")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(PlayButtonTween) {
  engine::describe<PlayButtonTween>("PlayButtonTween");
}

}  // namespace game
