#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

// The achievements' view of the persistent store. The first one is kept across rooms.
class Tamsk_GameData : public engine::Component {
 public:
  static inline engine::Ref<Tamsk_GameData> Instance;

  void awake() override;

  float GetAchievementProgressData(const std::string& name) const;
  void SetAchievementProgressData(const std::string& name, float prograss);
  // The claim flag lives under the key as given ("is" followed by the achievement's name).
  bool GetAchievemenClaim(const std::string& name) const;
  void SetAchievemenClaim(const std::string& name, bool value);
  // The unlock flag lives under the achievement key followed by "unlock".
  bool GetAchievemenIsUnlock(const std::string& name) const;
  void SetAchievemenIsUnlock(const std::string& name, bool value);

  static std::string claimKey(const std::string& achievementName) { return "is" + achievementName; }
  static std::string unlockKey(const std::string& key) { return key + "unlock"; }
};

}  // namespace game
