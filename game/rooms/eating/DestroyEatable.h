#pragma once

#include "engine/core/component.h"

namespace game {

// On a food: its eating animation calls these at the frames where the food is finished.
class DestroyEatable : public engine::Component {
 public:
  // The last bite: the food goes (out of the finger first, if it is still held).
  void End();
  // An empty fries packet is rubbish that the bin takes.
  void ChangeFriesTag();
};

}  // namespace game
