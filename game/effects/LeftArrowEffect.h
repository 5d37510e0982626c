#pragma once

#include "engine/core/component.h"

namespace game {

// A hint arrow that nudges right and back by 0.2 world units, for ever.
class LeftArrowEffect : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
