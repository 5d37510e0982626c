#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/rewards/Achievement.h"

namespace game {

class AchievementItem;

// The achievements panel: one row per authored achievement, rebuilt every time it is shown.
class AchievementManager : public engine::Component {
 public:
  static inline engine::Ref<AchievementManager> instance;

  std::vector<Achievement> Achievements;
  std::vector<engine::Ref<engine::SceneObject>> achievementsRows;  // row i shows achievement i
  engine::Ref<engine::SceneObject> achivementContainer;            // optional parent of the rows
  std::vector<engine::Ref<engine::SceneObject>> AchivementObjGenrated;
  bool getAllTargetProcess = false;
  engine::Ref<AchievementItem> itemInfo;

  // The list the updater credits against, in the order of `Achievements`.
  static inline std::vector<float> achivementTargetPrograss;
  static inline std::vector<std::string> achivementName;
  static inline std::vector<std::string> achivementKeys;

  void onEnable() override;

  void InitaiteAchivement();
  void DestroyAll();
  void Close();

  // Publishes `Achievements` as the class-wide lists. The updater calls it when it starts, so a
  // credit is recognised before anyone has opened the panel.
  void publishList() const;
  // Position of `key` in the class-wide lists, or -1.
  static int indexOfKey(const std::string& key);
  // Completed achievements whose reward is not claimed, counted from the store.
  static int countWaitingClaims(engine::World& world);
};

}  // namespace game
