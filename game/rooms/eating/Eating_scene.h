#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

// A food eaten by tapping: every press leaves a bite mark where the finger touched; the food
// itself stays where it is.
class Eating_scene : public engine::Component {
 public:
  engine::Vec3 screenPoint;  // z: the depth at which the pointer becomes a world point
  engine::Vec3 offset;
  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  static inline engine::Vec2 setPosOnUP;  // the food's place at the last press
  engine::Ref<engine::SceneObject> myanim;
  std::vector<engine::Ref<engine::SceneObject>> get;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
};

}  // namespace game
