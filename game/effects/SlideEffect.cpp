/*
 * Waits half a second, tweens one Euler angle to its target and stays alive until the tween has
 * ended, then destroys this component. The shared flag is false from the start of the sequence
 * until rotateDone sets it.
 */
#include "game/effects/SlideEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

engine::Sequence SlideEffect::slideEffect(float toAngle, float seconds, float degreesPerSecond,
                                          std::string onAxis) {
  isSlideEffectDone = false;
  co_await engine::wait(0.5);
  engine::Vec3 to = object().transform.localEulerAngles;
  if (onAxis == "x")
    to.x = toAngle;
  else if (onAxis == "y")
    to.y = toAngle;
  else if (onAxis == "z")
    to.z = toAngle;
  else
    world().log().error("SlideEffect on '" + object().path() + "': no axis '" + onAxis + "'");
  // A positive speed decides the length instead of `seconds`: 90 degrees at 45 a second takes 2 s,
  // so with `seconds` at 1 the loop below waits out the other second.
  auto tween = degreesPerSecond > 0.0f
                   ? world().tweens().rotateTo(object(), to, degreesPerSecond).speedBased()
                   : world().tweens().rotateTo(object(), to, seconds);
  tween.onComplete(*this, "rotateDone");
  co_await engine::wait(seconds);
  // The swing may end in this very frame: its completion still reaches this script.
  while (tween.active()) co_await engine::nextFrame();
  world().destroy(*this);
}

void SlideEffect::slide() {
  startSequence(slideEffect(angle, time, speed, axis));
}

void SlideEffect::rotateDone() {
  isSlideEffectDone = true;
}

// The tween's completion refers to rotateDone by this registered name, so both strings must change
// together.
SUNNY_REGISTER(SlideEffect) {
  engine::describe<SlideEffect>("SlideEffect")
      .field("angle", &SlideEffect::angle)
      .field("time", &SlideEffect::time)
      .field("speed", &SlideEffect::speed)
      .field("axis", &SlideEffect::axis)
      .op("slideEffect", &SlideEffect::slide)
      .op("rotateDone", &SlideEffect::rotateDone);
}

}  // namespace game
