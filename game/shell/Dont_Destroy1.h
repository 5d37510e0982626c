#pragma once

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// The second overlay canvas, kept across rooms: follows the room's camera.
class Dont_Destroy1 : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;

  void awake() override;
  void update() override;

 private:
  static inline engine::Ref<Dont_Destroy1> kept_;
};

}  // namespace game
