#pragma once

#include "engine/core/component.h"

namespace game {

// A button that wobbles between +5 and -5 degrees, for ever.
class ButtonEffect : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
