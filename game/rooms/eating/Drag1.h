#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

// Slides its object sideways under the finger, at the fixed screen height screenPoint.y.
class Drag1 : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Rect1;
  engine::Vec3 screenPoint;  // y: the screen height it slides at; z: the depth
  engine::Vec3 offset;       // added to the pointer's world point when it moves
  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  static inline engine::Vec3 setPosOnUP;  // the object's place at the last press
  engine::Ref<engine::SceneObject> mask;

  void start() override;
  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;

 private:
  engine::Vec3 slidePoint();
};

}  // namespace game
