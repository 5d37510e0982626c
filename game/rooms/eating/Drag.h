#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

// Lets the finger drag its object freely, at the distance from the finger taken at the press.
class Drag : public engine::Component {
 public:
  engine::Vec3 screenPoint;  // z: the depth at which the pointer becomes a world point
  engine::Vec3 offset;       // object minus pointer, taken at the press
  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;
};

}  // namespace game
