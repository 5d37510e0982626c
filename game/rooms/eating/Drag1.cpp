/*
 * Drags an object along a fixed screen line: press and move both use slidePoint, so the offset
 * taken at one fits the other.
 */
#include "game/rooms/eating/Drag1.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

void Drag1::start() {
  world().input().multiTouchEnabled = false;
}

engine::Vec3 Drag1::slidePoint() {
  const engine::Vec2 pointer = world().input().pointerPosition();
  // Only x comes from the pointer; moving the finger up or down changes nothing.
  return worldPointAt(world(), {pointer.x, screenPoint.y}, screenPoint.z);
}

void Drag1::onPointerDown() {
  offset = object().position() - slidePoint();
  // Static, so all Drag1 objects share it and the latest press overwrites it.
  setPosOnUP = object().position();
  ActionDownEvent.raise();
}

void Drag1::onPointerDrag() {
  object().setPosition(slidePoint() + offset);
  ActionMoveEvent.raise();
}

void Drag1::onPointerUp() {
  world().input().cursorVisible = true;
  ActionUpEvent.raise();
}

SUNNY_REGISTER(Drag1) {
  engine::describe<Drag1>("Drag1")
      .field("Rect1", &Drag1::Rect1)
      .field("screenPoint", &Drag1::screenPoint)
      .field("offset", &Drag1::offset)
      .field("mask", &Drag1::mask);
}

}  // namespace game
