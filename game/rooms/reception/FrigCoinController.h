#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/physics/physics.h"

namespace game {

// The fridge's coin slot: a coin dropped into it is taken from the finger, sinks into the slot and
// opens the fridge's item buttons for one pick.
class FrigCoinController : public engine::Component {
 public:
  static constexpr double kCoinSeconds = 2.0;

  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  engine::Sequence spendCoin(engine::Ref<engine::SceneObject> coin);
};

}  // namespace game
