/*
 * Fills the authored rows from the achievement list and the store each time the panel is enabled.
 * It also holds class-wide lists of keys, names and targets, which AchievementUpdater uses to
 * recognise credits and which the count of waiting claims reads. Those lists must be published
 * before either can find anything; both the updater's start and the first fill do so.
 */
#include "game/rewards/AchievementManager.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/rewards/AchievementItem.h"
#include "game/rewards/AchievementUpdater.h"
#include "game/rewards/Tamsk_GameData.h"
#include "game/rewards/Tamsk_GlobalConstant.h"

namespace game {

void AchievementManager::onEnable() {
  if (!instance) instance = ref<AchievementManager>();
  InitaiteAchivement();
}

void AchievementManager::publishList() const {
  // The three lists are parallel: one index must mean the same achievement in each. Clearing first
  // keeps a repeated publish from doubling the entries.
  achivementTargetPrograss.clear();
  achivementName.clear();
  achivementKeys.clear();
  for (const Achievement& a : Achievements) {
    achivementTargetPrograss.push_back(a.TargetProgress);
    achivementName.push_back(a.Name);
    achivementKeys.push_back(a.Key);
  }
}

int AchievementManager::indexOfKey(const std::string& key) {
  // With duplicate keys the first entry wins.
  for (std::size_t i = 0; i < achivementKeys.size(); ++i)
    if (achivementKeys[i] == key) return static_cast<int>(i);
  return -1;
}

int AchievementManager::countWaitingClaims(engine::World& world) {
  const engine::Store& store = world.store();
  int waiting = 0;
  for (std::size_t i = 0; i < achivementKeys.size(); ++i) {
    // Progress is stored under the key but the claim under a key made from the name. Progress 12
    // of target 10 with no claim counts as one waiting; once the claim is 1 it no longer counts.
    const bool complete = store.getFloat(achivementKeys[i], 0.0f) >= achivementTargetPrograss[i];
    const bool claimed = store.getInt(Tamsk_GameData::claimKey(achivementName[i]), 0) == 1;
    if (complete && !claimed) ++waiting;
  }
  return waiting;
}

void AchievementManager::DestroyAll() {
  // Rows are only hidden, not destroyed, because achievementsRows refers to the same objects and
  // the next fill shows them again.
  for (auto& row : AchivementObjGenrated)
    if (row) row->setActive(false);
  AchivementObjGenrated.clear();
}

void AchievementManager::InitaiteAchivement() {
  DestroyAll();
  // Publishes on the first fill only; the flag is set at the end of this method.
  if (!getAllTargetProcess) publishList();
  engine::Store& store = world().store();
  for (std::size_t i = 0; i < Achievements.size(); ++i) {
    const Achievement& a = Achievements[i];
    if (i >= achievementsRows.size() || !achievementsRows[i]) {
      world().log().error("AchievementManager on '" + object().path() + "': no row for '" + a.Key +
                          "' (row " + std::to_string(i) + ")");
      continue;
    }
    engine::SceneObject& row = *achievementsRows[i];
    if (achivementContainer && row.parent() != achivementContainer.get())
      row.setParent(achivementContainer.get(), false);
    row.setActive(true);
    // Recorded before the item check, so DestroyAll also hides a row that lacks its
    // AchievementItem.
    AchivementObjGenrated.push_back(achievementsRows[i]);
    itemInfo = row.getRef<AchievementItem>();
    AchievementItem* item = itemInfo.get();
    if (!item) {
      world().log().error("achievement row '" + row.path() + "' has no AchievementItem");
      continue;
    }
    // Undoes an earlier claim's icon flight before the new state is applied.
    item->resetLayout();
    if (item->name) item->name->text = a.Name;
    item->key = a.Key;
    if (item->Description) item->Description->text = a.Description;
    item->targetP = a.TargetProgress;
    // Needs `key` and `targetP` set first, as it computes the bar from both.
    item->SetProgressBar();

    const float p = store.getFloat(a.Key, 0.0f);
    const bool complete = p >= a.TargetProgress;
    const bool claimed = store.getInt(Tamsk_GameData::claimKey(a.Name), 0) == 1;
    // Also clears the mark left by an earlier fill; while it is set, the item's update keeps the
    // claim button hidden.
    item->chk = complete && claimed;
    if (item->image) item->image->sprite = complete ? a.IconComplete : a.IconIncomplete;
    // These three conditions exclude each other: a row shows the claimed mark, the claim button or
    // the reward picture, never two of them.
    if (item->claimedImage) item->claimedImage->setActive(complete && claimed);
    if (item->claimBtn) item->claimBtn->setActive(complete && !claimed);
    if (item->rewardImage) item->rewardImage->setActive(!complete);
    // The text stops at the target: 12 of 10 reads 10, while `currentp` below keeps 12.
    if (item->curentProgress)
      item->curentProgress->text =
          AchievementUpdater::formatNumber(complete ? a.TargetProgress : p);
    if (item->target) item->target->text = AchievementUpdater::formatNumber(a.TargetProgress);
    if (item->rewardText) item->rewardText->text = std::to_string(a.RewardPoints);
    item->currentp = p;
    world().log().info(AchievementUpdater::formatNumber(p) + "Name:" + a.Name);
  }
  // Counted from the store, so opening the panel again (or after an unlock) never counts twice.
  Tamsk_GlobalConstant::notificationCount = countWaitingClaims(world());
  getAllTargetProcess = true;
}

void AchievementManager::Close() {
  // Showing the object again runs onEnable, which refills the rows.
  object().setActive(false);
}

SUNNY_REGISTER(AchievementManager) {
  using M = AchievementManager;
  engine::describe<M>("AchievementManager")
      .field("Achievements", &M::Achievements)
      .field("achievementsRows", &M::achievementsRows)
      .field("achivementContainer", &M::achivementContainer)
      .field("AchivementObjGenrated", &M::AchivementObjGenrated)
      .field("getAllTargetProcess", &M::getAllTargetProcess)
      .field("itemInfo", &M::itemInfo)
      .op("InitaiteAchivement", &M::InitaiteAchivement)
      .op("DestroyAll", &M::DestroyAll)
      .op("Close", &M::Close);
}

}  // namespace game
