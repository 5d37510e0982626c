#pragma once

#include "engine/core/component.h"

namespace game {

// The play button's pulse: it grows to 1.06 and back, for ever.
class PlayButtonTween : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
