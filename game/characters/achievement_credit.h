#pragma once

#include <string>

namespace game {

// Credits an achievement key through the achievement notifier of the run, when there is one.
void creditAchievement(const std::string& key, float amount);

}  // namespace game
