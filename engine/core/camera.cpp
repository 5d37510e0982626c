/*
 * Converts between reference pixels and world units through the camera object's position, and lays
 * a root canvas over the camera's view. A canvas registers with the world and places itself when
 * enabled; after that, refresh reads the bound camera afresh on each call, so a moved or resized
 * view carries over.
 */
#include "engine/core/camera.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

Vec3 Camera::screenToWorld(Vec2 screen) const {
  const float ppu = pixelsPerUnit();
  const Vec3 c = object().position();
  // At the default size one unit is 108 pixels, so with the camera at the origin pixel (1068, 432)
  // gives (1, 1); y is subtracted because pixels grow downwards.
  return {c.x + (screen.x - kReferenceWidth / 2.0f) / ppu,
          c.y - (screen.y - kReferenceHeight / 2.0f) / ppu, 0.0f};
}

Vec2 Camera::worldToScreen(Vec3 world) const {
  const float ppu = pixelsPerUnit();
  const Vec3 c = object().position();
  return {kReferenceWidth / 2.0f + (world.x - c.x) * ppu,
          kReferenceHeight / 2.0f - (world.y - c.y) * ppu};
}

Camera* Canvas::boundCamera() const {
  if (camera) return camera.get();
  return object().world() ? object().world()->mainCamera() : nullptr;
}

void Canvas::onEnable() {
  // Registered once; the world refreshes every enabled canvas at the start of each frame.
  world().registerCanvas(*this);
  refresh();
}

void Canvas::refresh() {
  if (object().parent()) return;  // a nested canvas follows its parent
  const Camera* cam = boundCamera();
  const Vec3 c = cam ? cam->object().position() : Vec3{};
  const float scale = cam ? 1.0f / cam->pixelsPerUnit() : 1.0f / kCanvasUnitsPerWorldUnit;
  object().transform.localPosition = {c.x, c.y, 0.0f};
  object().transform.localScale = {scale, scale, 1.0f};
  object().transform.localEulerAngles = {};
}

SUNNY_REGISTER(Camera) {
  describe<Camera>("Camera")
      .field("orthographicSize", &Camera::orthographicSize)
      .field("backgroundColor", &Camera::backgroundColor);
  describe<Canvas>("Canvas")
      .field("camera", &Canvas::camera)
      .field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
