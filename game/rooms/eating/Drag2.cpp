/*
 * Moves an object to the pointer plus a stored offset at each press, then copies the mask if the
 * object's new position lies inside the picture of "rct1". TakeOffset is the one method here that
 * changes the offset, and it has to run before a press for that press to use the new value.
 */
#include "game/rooms/eating/Drag2.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui.h"

namespace game {

namespace {

// Whether a world point lies strictly inside the drawn picture of an object.
bool strictlyInside(const engine::World& world, const engine::SceneObject& o, engine::Vec3 p) {
  const engine::Camera* cam = world.mainCamera();
  // Without a camera no screen edge can be turned into a world point, so nothing counts as inside.
  if (!cam) return false;
  const engine::ScreenRect box = engine::screenRectOf(o);
  // Screen y grows downwards: the world's top edge is the screen's smaller y.
  const engine::Vec3 topLeft = cam->screenToWorld({box.left, box.top});
  const engine::Vec3 bottomRight = cam->screenToWorld({box.right, box.bottom});
  // A point exactly on an edge counts as outside.
  return p.x > topLeft.x && p.x < bottomRight.x && p.y > bottomRight.y && p.y < topLeft.y;
}

}  // namespace

void Drag2::start() {
  world().input().multiTouchEnabled = false;
}

void Drag2::onPointerDown() {
  object().setPosition(pointerWorldPoint(world(), screenPoint.z) + offset);
  engine::SceneObject* rect = world().find("rct1");
  // Tests the object's position after the jump, offset included, not the bare pointer; without
  // "rct1" or a mask the object still moves.
  if (rect && mask && strictlyInside(world(), *rect, object().position()))
    world().instantiate(*mask, mask->parent());
  ActionMoveEvent.raise();
}

void Drag2::onPointerUp() {
  world().input().cursorVisible = true;
  ActionUpEvent.raise();
}

void Drag2::TakeOffset() {
  // With the object at x 5 and the pointer at 3 the offset becomes 2, so later presses land it 2
  // to the right of the pointer.
  offset = object().position() - pointerWorldPoint(world(), screenPoint.z);
  setPosOnUP = object().position();
  ActionDownEvent.raise();
}

SUNNY_REGISTER(Drag2) {
  engine::describe<Drag2>("Drag2")
      .field("Rect1", &Drag2::Rect1)
      .field("screenPoint", &Drag2::screenPoint)
      .field("offset", &Drag2::offset)
      .field("mask", &Drag2::mask)
      .op("TakeOffset", &Drag2::TakeOffset);
}

}  // namespace game
