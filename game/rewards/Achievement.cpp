/*
 * Registers Achievement as a plain struct, not a component, with its fields under their own names;
 * AchievementManager registers a field that holds a list of these.
 */
#include "game/rewards/Achievement.h"

#include "engine/core/registry.h"

namespace game {

SUNNY_REGISTER(Achievement) {
  engine::describeStruct<Achievement>("Achievement")
      .field("Key", &Achievement::Key)
      .field("Name", &Achievement::Name)
      .field("Description", &Achievement::Description)
      .field("IconIncomplete", &Achievement::IconIncomplete)
      .field("IconComplete", &Achievement::IconComplete)
      .field("RewardPoints", &Achievement::RewardPoints)
      .field("TargetProgress", &Achievement::TargetProgress);
}

}  // namespace game
