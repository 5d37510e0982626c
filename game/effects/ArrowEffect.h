#pragma once

#include "engine/core/component.h"

namespace game {

// A hint arrow that breathes: its width narrows a little and back, for ever.
class ArrowEffect : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
