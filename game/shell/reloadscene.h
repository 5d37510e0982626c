#pragma once

#include "engine/core/component.h"

namespace game {

// Opens the current room again, from its initial state.
class reloadscene : public engine::Component {
 public:
  void reload();
  void reset_item();
};

}  // namespace game
