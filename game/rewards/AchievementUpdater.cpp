/*
 * Adds progress to the stored total and queues a popup for each credit to a listed achievement
 * that is not yet unlocked. `playing` is the gate: StartShowNotification sets it and starts
 * showNext, which after a short delay takes the oldest entry and opens the matching popup. The
 * gate stays shut until popupFinished opens it and tries the next entry. Credits that arrive
 * meanwhile just wait in the map.
 */
#include "game/rewards/AchievementUpdater.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/common/script_helpers.h"
#include "game/rewards/AchievementManager.h"
#include "game/rewards/AchivementUnlockNotification.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rewards/Tamsk_GlobalConstant.h"

namespace game {

void AchievementUpdater::awake() {
  // Runs before start, so Instance is settled by the time other scripts' start methods look for
  // it.
  keepFirstAcrossRooms(*this, Instance);
}

void AchievementUpdater::start() {
  // The list is known from the start, so no credit waits for the panel to be opened first.
  if (achievementPanel)
    achievementPanel->publishList();
  else
    world().log().error("AchievementUpdater on '" + object().path() + "': no achievementPanel set");
  // Needs the published lists; with none published the count is 0.
  Tamsk_GlobalConstant::notificationCount = AchievementManager::countWaitingClaims(world());
}

Tamsk_GameData* AchievementUpdater::gameData() {
  // The shared instance comes first; a Tamsk_GameData on this same object is the fallback, and the
  // result may be null.
  if (Tamsk_GameData::Instance) return Tamsk_GameData::Instance.get();
  return object().getComponent<Tamsk_GameData>();
}

std::string AchievementUpdater::formatNumber(float value) {
  char buffer[32];
  // %g drops trailing zeros and keeps six significant digits, so 12.50 gives 12.5 but 1234567
  // gives 1.23457e+06.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

void AchievementUpdater::Add(std::string name, float progress) {
  // A NaN or infinity added to the stored total would stay there and spoil every later sum.
  if (!std::isfinite(progress)) {
    world().log().error("AchievementUpdater.Add(\"" + name + "\"): the amount is not a number");
    return;
  }
  Tamsk_GameData* store = gameData();
  if (!store) {
    world().log().error("AchievementUpdater.Add(\"" + name + "\"): no Tamsk_GameData");
    return;
  }
  const float a = store->GetAchievementProgressData(name);
  data = a;
  store->SetAchievementProgressData(name, a + progress);

  const int index = AchievementManager::indexOfKey(name);
  if (index < 0) return;  // not a listed achievement: kept in the store, nothing to show
  const float b = store->GetAchievementProgressData(name);
  const float target =
      AchievementManager::achivementTargetPrograss[static_cast<std::size_t>(index)];
  if (b >= target) {
    // Later credits still raise the total but queue no popup. For target 10 with 8 stored, adding
    // 3 gives 11 and queues the unlock; another 2 gives 13 and returns here.
    if (store->GetAchievemenIsUnlock(name)) return;
    store->SetAchievemenIsUnlock(name, true);
    Tamsk_GlobalConstant::notificationCount = AchievementManager::countWaitingClaims(world());
    // `count` only grows here, so the map's key order is the order of crediting.
    dictionaryToQue[++count] = {name, progress, a, true};
  } else {
    dictionaryToQue[++count] = {name, progress, a, false};
  }
  world().log().info("dictionaryToQue: " + std::to_string(dictionaryToQue.size()));
  StartShowNotification();
}

void AchievementUpdater::AddByName(std::string keyAndAmount) {
  // Splitting at the last space lets a key contain spaces: "win games 5" credits 5 to "win games".
  // A space at position 0 would leave an empty key and is refused.
  const auto space = keyAndAmount.find_last_of(' ');
  float amount = 0.0f;
  bool ok = space != std::string::npos && space > 0;
  if (ok) {
    const std::string number = keyAndAmount.substr(space + 1);
    char* end = nullptr;
    amount = std::strtof(number.c_str(), &end);
    // The whole tail must parse as a number, so "5x" and a trailing space both fail. strtof also
    // accepts "nan" and "inf", which Add then rejects.
    ok = !number.empty() && end == number.c_str() + number.size();
  }
  if (!ok) {
    world().log().error("AchievementUpdater.Add: expected \"key amount\", found \"" + keyAndAmount +
                        "\"");
    return;
  }
  Add(keyAndAmount.substr(0, space), amount);
}

void AchievementUpdater::StartShowNotification() {
  // While this component is inactive, entries stay queued until a later call finds it active.
  if (dictionaryToQue.empty() || playing || !isActiveAndEnabled()) return;
  playing = true;
  startSequence(showNext());
}

engine::Sequence AchievementUpdater::showNext() {
  co_await engine::wait(kQueueDelay);
  // Checked again because the queue can change during the wait; the gate must reopen, or no popup
  // could start again.
  if (dictionaryToQue.empty()) {
    playing = false;
    co_return;
  }
  // The map is ordered by queue number: the oldest credit shows first.
  const auto first = dictionaryToQue.begin();
  const int key = first->first;
  // A copy, because both branches erase the map entry before they use its values.
  const Pending entry = first->second;
  if (entry.unlock)
    showUnlock(entry, key);
  else
    CallToUpdateNotification(entry.name, entry.progress, entry.preValue, key);
}

namespace {

// The display name and picture of an achievement key, when the panel lists it.
const Achievement* listed(const engine::Ref<AchievementManager>& panel, const std::string& key) {
  // Null means no panel or an unlisted key; callers then show the raw key and leave the popup's
  // icon as it was.
  if (!panel) return nullptr;
  for (const Achievement& a : panel->Achievements)
    if (a.Key == key) return &a;
  return nullptr;
}

}  // namespace

void AchievementUpdater::CallToUpdateNotification(const std::string& name, float progress,
                                                  float preValue, int key) {
  dictionaryToQue.erase(key);
  AchivementUnlockNotification* popup = achivementUpdateNotification.get();
  if (!popup) {
    world().log().error("AchievementUpdater: no achivementUpdateNotification set");
    // Without a popup nothing would report its end, so the queue is moved on from here.
    popupFinished();
    return;
  }
  const Achievement* a = listed(achievementPanel, name);
  if (popup->descriptionText) popup->descriptionText->text = a ? a->Name : name;
  if (popup->alreadyPoints) popup->alreadyPoints->text = formatNumber(preValue);
  if (popup->addingPoints) popup->addingPoints->text = "+" + formatNumber(progress);
  if (popup->icon && a) popup->icon->sprite = a->IconIncomplete;
  // Activated last, so the popup already has its texts and picture when it appears.
  popup->object().setActive(true);
}

void AchievementUpdater::showUnlock(const Pending& entry, int key) {
  // Erased even when the popup is unset, so popupFinished below moves to the next entry instead of
  // meeting this one again.
  dictionaryToQue.erase(key);
  AchivementUnlockNotification* popup = achivementUnlockNotification.get();
  if (!popup) {
    world().log().error("AchievementUpdater: no achivementUnlockNotification set");
    popupFinished();
    return;
  }
  const Achievement* a = listed(achievementPanel, entry.name);
  if (popup->descriptionText)
    popup->descriptionText->text = (a ? a->Name : entry.name) + " is Unlocked";
  if (popup->icon && a) popup->icon->sprite = a->IconComplete;
  popup->object().setActive(true);
}

void AchievementUpdater::popupFinished() {
  // The gate must open before the call below, which returns at once while `playing` is true.
  playing = false;
  StartShowNotification();
}

SUNNY_REGISTER(AchievementUpdater) {
  using U = AchievementUpdater;
  // The registered "Add" is AddByName, the form with one text argument; C++ callers of Add pass
  // the key and amount separately.
  engine::describe<U>("AchievementUpdater")
      .field("achivementUnlockNotification", &U::achivementUnlockNotification)
      .field("achivementUpdateNotification", &U::achivementUpdateNotification)
      .field("achievementPanel", &U::achievementPanel)
      .field("playing", &U::playing)
      .field("count", &U::count)
      .field("data", &U::data)
      .op("Add", &U::AddByName)
      .op("StartShowNotification", &U::StartShowNotification);
}

}  // namespace game
