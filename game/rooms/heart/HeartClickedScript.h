#pragma once

#include "engine/core/component.h"

namespace game {

// A tappable heart: a tap counts it for good ("HeartCount") and it goes.
class HeartClickedScript : public engine::Component {
 public:
  static constexpr const char* kCountKey = "HeartCount";

  void HeartClicked();
};

}  // namespace game
