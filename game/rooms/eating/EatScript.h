#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/rooms/eating/FinalScene.h"
#include "game/rooms/eating/pointer_events.h"

namespace game {

// A tap-to-bite food whose bites only land inside FinalScene's rectangle.
class EatScript : public engine::Component {
 public:
  engine::Vec3 screenPoint;  // z: the depth at which the pointer becomes a world point
  engine::Vec3 offset;       // the world point of the last press
  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  int i = 0;
  FinalScene fsScript{*this};

  void onPointerDown() override;
  // The pointer hidden at the press comes back when the finger lifts.
  void onPointerUp() override;
};

}  // namespace game
