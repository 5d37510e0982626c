/*
 * Keeps an object at a constant offset from the pointer between press and release, hiding the
 * cursor meanwhile and raising an event at each stage.
 */
#include "game/rooms/eating/Drag.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void Drag::onPointerDown() {
  world().input().cursorVisible = false;
  offset = object().position() - pointerWorldPoint(world(), screenPoint.z);
  ActionDownEvent.raise();
}

void Drag::onPointerDrag() {
  // With the object at x 5 and the press at 3 the offset is 2, so a pointer at 4 puts it at 6.
  object().setPosition(pointerWorldPoint(world(), screenPoint.z) + offset);
  ActionMoveEvent.raise();
}

void Drag::onPointerUp() {
  world().input().cursorVisible = true;
  ActionUpEvent.raise();
}

SUNNY_REGISTER(Drag) {
  engine::describe<Drag>("Drag")
      .field("screenPoint", &Drag::screenPoint)
      .field("offset", &Drag::offset);
}

}  // namespace game
