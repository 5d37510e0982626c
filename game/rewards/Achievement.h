#pragma once

#include <string>

#include "engine/core/assets.h"

namespace game {

// One entry of the achievements panel's authored list, in display order.
struct Achievement {
  std::string Key;  // what game scripts credit; also the store key of its progress
  std::string Name;
  std::string Description;
  engine::Sprite IconIncomplete;
  engine::Sprite IconComplete;
  int RewardPoints = 0;
  float TargetProgress = 0.0f;
};

}  // namespace game
