// Physics: pointer down / drag / up on the topmost collider under it.
#include "engine/physics/physics_world.h"

#include "engine/core/camera.h"

namespace engine {

using namespace physics_detail;

// Turns pointer input into down, drag and up calls on one object. A press picks the topmost
// collider's object, and later frames go to that object even when the pointer has left it. The
// object is held weakly, so a press ends quietly if it is destroyed.
auto PhysicsSystem::Impl::screenToWorld(Vec2 screen) const -> Vec2 {
  if (const Camera* cam = world.mainCamera()) return cam->screenToWorld(screen).xy();
  // Without a camera the middle of the reference screen is the world origin, and y is flipped.
  return {(screen.x - kReferenceWidth / 2.0f) / kCanvasUnitsPerWorldUnit,
          (kReferenceHeight / 2.0f - screen.y) / kCanvasUnitsPerWorldUnit};
}

void PhysicsSystem::Impl::pointer() {
  Input& in = world.input();
  auto call = [&](SceneObject& o, const char* hook, void (Component::*fn)()) {
    callEach(o, hook, [fn](Component& c) { (c.*fn)(); });
  };
  if (in.pointerDown()) {
    pressed.reset();
    // Colliders moved or enabled since the last tick must be found where they are now.
    sync();
    auto under = containing(screenToWorld(in.pointerPosition()));
    if (under.empty()) return;
    auto object = under.front()->object.lock();
    if (!object) return;
    pressed = object;
    call(*object, "onPointerDown", &Component::onPointerDown);
    return;
  }
  auto object = pressed.lock();
  if (!object || object->isDestroyed()) {
    pressed.reset();
    return;
  }
  if (in.pointerHeld()) {
    call(*object, "onPointerDrag", &Component::onPointerDrag);
  } else {
    // Cleared before the callback, so the press is already over when onPointerUp runs.
    pressed.reset();
    if (in.pointerUp()) call(*object, "onPointerUp", &Component::onPointerUp);
  }
}

void PhysicsSystem::beginFrame() {
  impl_->pointer();
}

}  // namespace engine
