#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// The picture is laid out at 1920x1080 reference pixels; the camera shows 2 * orthographicSize
// world units of height (10 by default), so one world unit is 108 reference pixels.
inline constexpr float kReferenceWidth = 1920.0f;
inline constexpr float kReferenceHeight = 1080.0f;
inline constexpr float kCanvasUnitsPerWorldUnit = 108.0f;

class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  Color backgroundColor{0.55f, 0.78f, 0.95f, 1.0f};

  float pixelsPerUnit() const { return kReferenceHeight / (2.0f * orthographicSize); }
  // Reference pixels (y down) to world units, and back.
  Vec3 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec3 world) const;
};

// Maps canvas units onto the camera's view: a UI object's local position is in canvas units from
// the middle of the screen (y up), one canvas unit per reference pixel.
class Canvas : public Component {
 public:
  Ref<Camera> camera;  // empty: the main camera
  int sortingOrder = 0;

  void bindCamera(const Ref<Camera>& cam) { camera = cam; }
  // Puts the canvas object in front of its camera; called every frame by the world.
  void refresh();
  Camera* boundCamera() const;

  void onEnable() override;
};

}  // namespace engine
