/*
 * Toggles the alpha of the Image on its own object between 0 and 1 in an endless sequence, drawing
 * a fresh wait from 0 to 1 second after each change.
 */
#include "game/effects/BlinkEffect.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace game {

void BlinkEffect::start() {
  if (!object().getComponent<engine::Image>()) {
    world().log().error("BlinkEffect on '" + object().path() + "': no Image to blink");
    return;
  }
  startSequence(blink());
}

engine::Sequence BlinkEffect::blink() {
  for (;;) {
    engine::Image* image = object().getComponent<engine::Image>();
    if (!image) co_return;
    image->color = {1.0f, 1.0f, 1.0f, 0.0f};
    time = world().random().range(0.0f, 1.0f);
    co_await engine::wait(time);
    // The image is looked up again because the component may have gone during the wait; a null
    // ends the sequence.
    image = object().getComponent<engine::Image>();
    if (!image) co_return;
    image->color = {1.0f, 1.0f, 1.0f, 1.0f};
    time = world().random().range(0.0f, 1.0f);
    co_await engine::wait(time);
  }
}

SUNNY_REGISTER(BlinkEffect) {
  engine::describe<BlinkEffect>("BlinkEffect").field("time", &BlinkEffect::time);
}

}  // namespace game
