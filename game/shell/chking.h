#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// Shows the achievement button in every room but the start room.
class chking : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> achevmentbtn;

  void update() override;

  void ab_btn();
};

}  // namespace game
