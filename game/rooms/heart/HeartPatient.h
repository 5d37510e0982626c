#pragma once

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The heart patient room's script: the treadmill, the X-ray point and the room's tap handlers.
class HeartPatient : public engine::Component {
 public:
  engine::Ref<engine::Animation> WalkingMachine;  // the treadmill; its audio source sits beside it
  engine::Ref<engine::SceneObject> Skelton;       // the X-ray pictures, one child each
  static inline engine::Ref<HeartPatient> _instance;

  // Switches the treadmill on or off.
  void WalkingMachineClicked();

  void awake() override;
};

}  // namespace game
