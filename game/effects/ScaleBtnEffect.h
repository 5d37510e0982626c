#pragma once

#include "engine/core/component.h"

namespace game {

// A button that swells to 1.1 with a springy bounce and back, for ever.
class ScaleBtnEffect : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
