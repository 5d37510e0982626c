#pragma once

#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"

namespace game {

class AchivementUnlockNotification;
class AchievementManager;
class Tamsk_GameData;

// Credits achievement progress and shows the popups, one at a time in the order of crediting.
// The first one is kept across rooms; game scripts reach it through `Instance`.
class AchievementUpdater : public engine::Component {
 public:
  // A waiting popup: the key, the amount credited and the progress before the credit. An unlock
  // waits in the same queue, so popups never overlap and none is skipped.
  struct Pending {
    std::string name;
    float progress = 0.0f;
    float preValue = 0.0f;
    bool unlock = false;
  };

  static inline engine::Ref<AchievementUpdater> Instance;

  engine::Ref<AchivementUnlockNotification> achivementUnlockNotification;
  engine::Ref<AchivementUnlockNotification> achivementUpdateNotification;
  engine::Ref<AchievementManager> achievementPanel;  // whose authored list is credited against
  std::map<int, Pending> dictionaryToQue;
  bool playing = false;
  int count = 0;
  float data = 0.0f;

  static constexpr double kQueueDelay = 0.1;

  void awake() override;
  void start() override;

  void Add(std::string name, float progress);
  // Add by name with one text argument, "key amount" (for buttons and scenarios).
  void AddByName(std::string keyAndAmount);
  void StartShowNotification();
  void CallToUpdateNotification(const std::string& name, float progress, float preValue, int key);
  // A popup has gone: the next one may show.
  void popupFinished();

  // Numbers as the popups show them: 10, 12.5.
  static std::string formatNumber(float value);

 private:
  engine::Sequence showNext();
  Tamsk_GameData* gameData();
  void showUnlock(const Pending& entry, int key);
};

}  // namespace game
