/*
 * Passes each pressed world point to fsScript, which decides whether a bite lands there.
 */
#include "game/rooms/eating/EatScript.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void EatScript::onPointerDown() {
  const engine::Vec3 p = pointerWorldPoint(world(), screenPoint.z);
  offset = p;
  world().input().cursorVisible = false;
  fsScript.AddMask(p.x, p.y);
  // Raised for every press, even one whose point falls outside the rectangle and leaves no mark.
  ActionDownEvent.raise();
}

void EatScript::onPointerUp() {
  world().input().cursorVisible = true;
}

SUNNY_REGISTER(EatScript) {
  engine::describe<EatScript>("EatScript")
      .field("screenPoint", &EatScript::screenPoint)
      .field("offset", &EatScript::offset)
      .field("i", &EatScript::i);
}

}  // namespace game
