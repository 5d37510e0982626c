/*
 * Turns two hands a fixed angle each frame while isStart is set; StartClock flips that flag and
 * the ticking together.
 */
#include "game/rooms/ward/WallClock.h"

#include "engine/audio/audio.h"
#include "engine/core/registry.h"

namespace game {

// Steps go by frames, not seconds: at 60 frames a second Mint turns 60 × -5 = -300 degrees a
// second.
void WallClock::update() {
  if (!isStart) return;
  if (Mint) Mint->rotate({0.0f, 0.0f, kMinuteStep});
  if (Hour) Hour->rotate({0.0f, 0.0f, kHourStep});
}

void WallClock::StartClock() {
  const bool wasRunning = isStart;
  isStart = !isStart;
  if (auto* ticking = object().getComponent<engine::AudioSource>()) {
    if (wasRunning)
      ticking->stop();
    else
      ticking->play();
  }
}

SUNNY_REGISTER(WallClock) {
  engine::describe<WallClock>("WallClock")
      .field("Mint", &WallClock::Mint)
      .field("Hour", &WallClock::Hour)
      .field("isStart", &WallClock::isStart)
      .op("StartClock", &WallClock::StartClock);
}

}  // namespace game
