#pragma once

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// The heart patient room's script: the treadmill, the X-ray point and the room's tap handlers.
class HeartPatient : public engine::Component {
 public:
  engine::Ref<engine::Animation> WalkingMachine;  // the treadmill; its audio source sits beside it
  static inline engine::Ref<HeartPatient> _instance;

  // Switches the treadmill on or off.
  void WalkingMachineClicked();

  void awake() override;
};

}  // namespace game
