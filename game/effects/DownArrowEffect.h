#pragma once

#include "engine/core/component.h"

namespace game {

// A hint arrow that bobs down and up by 0.2 world units, for ever.
class DownArrowEffect : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
