#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

// Jumps its object to the finger at a press; inside the picture of "rct1" it stamps a copy of
// `mask` at the mask's own place.
class Drag2 : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Rect1;
  engine::Vec3 screenPoint;  // z: the depth at which the pointer becomes a world point
  engine::Vec3 offset;       // added to the pointer's world point (never taken at a press)
  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  static inline engine::Vec3 setPosOnUP;
  engine::Ref<engine::SceneObject> mask;

  void start() override;
  void onPointerDown() override;
  void onPointerUp() override;
  // Takes the offset and place as a press of Drag1 does, at the pointer's own height; no pointer
  // event calls it, a room may bind it.
  void TakeOffset();
};

}  // namespace game
