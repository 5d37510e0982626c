/*
 * Accepts an achievement key and an amount and uses neither.
 */
#include "game/characters/achievement_credit.h"

namespace game {

void creditAchievement(const std::string& key, float amount) {
  (void)key;
  (void)amount;
}

}  // namespace game
