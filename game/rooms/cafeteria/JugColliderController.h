#pragma once

#include "engine/core/component.h"

namespace game {

// The opening of the jug: fruit that touches it is taken from the finger and held in the jug
// until the juicer's next stop squeezes it.
class JugColliderController : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace game
