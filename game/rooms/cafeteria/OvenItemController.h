#pragma once

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"

namespace game {

// The baking spot inside the oven: an oven item that touches it while the oven is open is taken
// from the finger, baked for five seconds behind the closed door and set out again.
class OvenItemController : public engine::Component {
 public:
  engine::Sprite bakeItem;  // what a baked item looks like

  static constexpr double kBakeSeconds = 5.0;

  void onTriggerEnter2D(engine::Collider2D& other) override;
  engine::Sequence Baked(engine::Ref<engine::SceneObject> other);
};

}  // namespace game
