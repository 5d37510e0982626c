/*
 * Answers touch questions and keeps each answer in static fields shared by all callers, so a
 * stored value may stem from another script's call.
 */
#include "game/rooms/eating/Utility.h"

#include "game/rooms/eating/pointer_events.h"

namespace game {

// A second finger makes the answer false, as does a touch past its first phase.
bool Utility::isClicked_2D(engine::Collider2D& collider2D) {
  status = false;
  engine::World& world = collider2D.world();
  const auto& touches = world.input().touches();
  if (touches.size() == 1 && touches[0].phase == engine::Input::Touch::Phase::Began) {
    const engine::Vec3 p = worldPointAt(world, touches[0].position, 0.0f);
    status = engine::physics(world).overlapPoint(p.xy()) == &collider2D;
  }
  return status;
}

engine::Vec2 Utility::getPositionVector2(engine::World& world) {
  const auto& touches = world.input().touches();
  if (touches.size() == 1)
    vector2D_getPositonVector2 = worldPointAt(world, touches[0].position, 0.0f).xy();
  return vector2D_getPositonVector2;
}

// An index outside the touch list returns the stored phase, which is Began at first.
engine::Input::Touch::Phase Utility::getTouched_Phase2D(engine::World& world, int touchedIndex) {
  const auto& touches = world.input().touches();
  if (touchedIndex >= 0 && touchedIndex < static_cast<int>(touches.size()))
    touchPhase = touches[static_cast<std::size_t>(touchedIndex)].phase;
  return touchPhase;
}

}  // namespace game
