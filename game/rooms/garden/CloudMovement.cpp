/*
 * Starts one endless linear tween that moves the cloud between its starting x and kFarX, keeping
 * its y and z.
 */
#include "game/rooms/garden/CloudMovement.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void CloudMovement::start() {
  const engine::Vec3 at = object().position();
  world()
      .tweens()
      .moveTo(object(), {kFarX, at.y, at.z}, kSeconds)
      .ease("linear")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(CloudMovement) {
  engine::describe<CloudMovement>("CloudMovement");
}

}  // namespace game
