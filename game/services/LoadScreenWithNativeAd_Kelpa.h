#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace game {

// A place kept for a panel the game does not have: it hides its own object when it starts.
class LoadScreenWithNativeAd_Kelpa : public engine::Component {
 public:
  void start() override { object().setActive(false); }
};

}  // namespace game
