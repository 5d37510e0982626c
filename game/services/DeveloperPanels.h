#pragma once

#include "engine/core/component.h"

namespace game {

// Holds the developer panels (TestAdCalls, test) and the button that opens them. Without
// --debug the whole object goes at once: a child's game never has them.
class DeveloperPanels : public engine::Component {
 public:
  void awake() override;
};

}  // namespace game
