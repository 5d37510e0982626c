#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

namespace game {

// The start room: the bar fills for four seconds, then the main menu opens.
class Splash : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> fill;

  void start() override;
  void update() override;

  engine::Sequence strt();
  void LoadMain();
};

}  // namespace game
