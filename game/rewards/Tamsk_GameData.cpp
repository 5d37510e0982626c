/*
 * Maps achievement progress, claims and unlocks to entries of the persistent store and caches
 * nothing, so each read asks the store. A key never written reads as progress 0, not claimed and
 * not unlocked.
 */
#include "game/rewards/Tamsk_GameData.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/script_helpers.h"

namespace game {

void Tamsk_GameData::awake() {
  keepFirstAcrossRooms(*this, Instance);
}

float Tamsk_GameData::GetAchievementProgressData(const std::string& name) const {
  return world().store().getFloat(name, 0.0f);
}

void Tamsk_GameData::SetAchievementProgressData(const std::string& name, float prograss) {
  world().store().setFloat(name, prograss);
}

// Expects the finished key: for "Gold" the caller passes claimKey("Gold"), "isGold". The bare name
// is the entry that holds progress.
bool Tamsk_GameData::GetAchievemenClaim(const std::string& name) const {
  return world().store().getInt(name, 0) == 1;
}

void Tamsk_GameData::SetAchievemenClaim(const std::string& name, bool value) {
  world().store().setInt(name, value ? 1 : 0);
}

bool Tamsk_GameData::GetAchievemenIsUnlock(const std::string& name) const {
  return world().store().getInt(unlockKey(name), 0) == 1;
}

// Adds the suffix itself, so "Gold" is stored as "Goldunlock".
void Tamsk_GameData::SetAchievemenIsUnlock(const std::string& name, bool value) {
  world().store().setInt(unlockKey(name), value ? 1 : 0);
}

SUNNY_REGISTER(Tamsk_GameData) {
  engine::describe<Tamsk_GameData>("Tamsk_GameData");
}

}  // namespace game
