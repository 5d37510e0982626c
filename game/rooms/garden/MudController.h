#pragma once

#include "engine/core/component.h"

namespace game {

// A mud patch that shows up a while after something wets the ground.
class MudController : public engine::Component {
 public:
  static constexpr double kDelaySeconds = 3.0;

  void enabledMud();
  void MudOn();
};

}  // namespace game
