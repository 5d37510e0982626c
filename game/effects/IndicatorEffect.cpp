#include "game/effects/IndicatorEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void IndicatorEffect::start() {
  startSequence(moveToAndFro());
}

engine::Sequence IndicatorEffect::moveToAndFro() {
  // A short wait lets the room settle (layout, a parent's own start) before the far end is taken.
  co_await engine::wait(0.1);
  const engine::Vec3 p = object().position();
  world()
      .tweens()
      .moveTo(object(), {p.x + xAxis, p.y + yAxis, p.z}, time)
      .ease("linear")
      .loop(engine::LoopType::PingPong);
}

SUNNY_REGISTER(IndicatorEffect) {
  engine::describe<IndicatorEffect>("IndicatorEffect")
      .field("xAxis", &IndicatorEffect::xAxis)
      .field("yAxis", &IndicatorEffect::yAxis)
      .field("time", &IndicatorEffect::time);
}

}  // namespace game
