#include "game/rewards/flying_star.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace game {

namespace {

engine::ParticleSystem* trailOf(const engine::SceneObject& o) {
  return o.getComponentInChildren<engine::ParticleSystem>();
}

}  // namespace

void flying_star::start() {
  nextCycle();
}

// The next cycle is a sequence of its own, started from outside strt: clang takes a coroutine
// that starts itself on every path for endless recursion (-Winfinite-recursion), though each
// call only makes the next cycle.
void flying_star::nextCycle() {
  startSequence(strt());
}

engine::Sequence flying_star::strt() {
  co_await engine::wait(kRestBefore);
  if (auto* trail = trailOf(object())) trail->play();
  // Each tap on the flying star adds a cycle beside the running ones; a cycle whose turn comes
  // while the star is still on its way lets that flight finish instead of tearing it off.
  if (!flight_.active()) {
    const int path = world().random().range(1, kPaths + 1);
    flight_ =
        world().tweens().path(object(), "star_path" + std::to_string(path), kFlight).ease("linear");
  }
  world().tweens().resume(object());
  co_await engine::wait(kFlightWait);
  if (auto* trail = trailOf(object())) trail->stop();
  nextCycle();
}

void flying_star::stop() {
  world().tweens().stop(object());
}

SUNNY_REGISTER(flying_star) {
  engine::describe<flying_star>("flying_star")
      .op("strt", &flying_star::strt)
      .op("stop", &flying_star::stop);
}

}  // namespace game
