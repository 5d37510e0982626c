/*
 * Turns screen points into world points and places copies of objects there, for scripts that
 * follow the pointer.
 */
#include "game/rooms/eating/pointer_events.h"

#include "engine/core/camera.h"

namespace game {

engine::Vec3 worldPointAt(const engine::World& world, engine::Vec2 screen, float z) {
  engine::Vec3 p;
  if (const engine::Camera* cam = world.mainCamera()) {
    p = cam->screenToWorld(screen);
  } else {
    // Without a camera the reference screen's centre becomes the world origin, and y is flipped
    // because screen y grows downwards.
    p = {(screen.x - engine::kReferenceWidth / 2.0f) / engine::kCanvasUnitsPerWorldUnit,
         (engine::kReferenceHeight / 2.0f - screen.y) / engine::kCanvasUnitsPerWorldUnit, 0.0f};
  }
  p.z = z;
  return p;
}

engine::Vec3 pointerWorldPoint(engine::World& world, float z) {
  return worldPointAt(world, world.input().pointerPosition(), z);
}

engine::SceneObject& copyAt(engine::World& world, const engine::SceneObject& original,
                            engine::Vec3 at) {
  engine::SceneObject& copy = world.instantiate(original, original.parent());
  copy.setPosition(at);
  copy.setEulerAngles({0.0f, 0.0f, 0.0f});
  // Last among its siblings, the copy is drawn over them.
  copy.setAsLastSibling();
  return copy;
}

}  // namespace game
