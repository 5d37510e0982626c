#pragma once

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The front overlay canvas, kept across rooms: follows the room's camera, carries the overlay's
// particle effect and shows its first child only in the hospital rooms.
class Dont_Destroy : public engine::Component {
 public:
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::SceneObject> particles;

  void awake() override;
  void update() override;

  void play();

 private:
  static inline engine::Ref<Dont_Destroy> kept_;
};

}  // namespace game
