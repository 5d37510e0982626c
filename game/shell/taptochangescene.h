#pragma once

#include "engine/core/component.h"

namespace game {

// A room-change button that opens a room by build index (the index is bound with the button).
class taptochangescene : public engine::Component {
 public:
  void Ontaptochangescene(int index);
  void reset_item();
};

}  // namespace game
