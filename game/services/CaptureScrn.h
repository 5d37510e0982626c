#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// An older capture button: hides the object named "buttons" while the picture is taken.
class CaptureScrn : public engine::Component {
 public:
  static inline engine::Ref<CaptureScrn> instance;

  engine::Ref<engine::SceneObject> BtnHome;

  // The class-wide object; a bare one (on an object of its own) when there is none.
  static CaptureScrn* Instance(engine::World& world);

  void awake() override;
  void start() override;

  void CaptureButtonUp();
  void CaptureScreen();
  void disableButtons();
  void enableButtons();
};

}  // namespace game
