#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

// The reception's room script. It has no class-wide instance: others find it by its type.
class ReceptionScene : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> CoinIndicator;  // the hint that shows where a coin goes

  void CoinIndicatorController(bool isEnabled);
};

}  // namespace game
