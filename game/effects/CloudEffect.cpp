/*
 * Runs a drift as two parts of equal length: a linear tween to the end point and a timer sequence
 * that puts the cloud back and calls moveLeft again. Each pass starts the next, so one call to
 * moveLeft is enough.
 */
#include "game/effects/CloudEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void CloudEffect::start() {
  if (driftOnStart) moveLeft();
}

void CloudEffect::moveLeft() {
  startSequence(reposition());
  world().tweens().moveTo(object(), {finalx, finaly, 0.0f}, time).ease("linear");
}

engine::Sequence CloudEffect::reposition() {
  // Uses the same time as the tween, so the jump back comes as the drift ends.
  co_await engine::wait(time);
  // The drift that ends now would otherwise have the last word on the position.
  world().tweens().stop(object());
  object().setPosition({initialx, initialy, 0.0f});
  moveLeft();
}

SUNNY_REGISTER(CloudEffect) {
  engine::describe<CloudEffect>("CloudEffect")
      .field("finalx", &CloudEffect::finalx)
      .field("finaly", &CloudEffect::finaly)
      .field("initialx", &CloudEffect::initialx)
      .field("initialy", &CloudEffect::initialy)
      .field("time", &CloudEffect::time)
      .field("driftOnStart", &CloudEffect::driftOnStart)
      .op("moveLeft", &CloudEffect::moveLeft);
}

}  // namespace game
