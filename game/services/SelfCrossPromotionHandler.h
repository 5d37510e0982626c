#pragma once

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

// The self-promotion panel: one random app of its own descriptor, with two buttons to its store
// page (behind the parental gate). A loader only downloads. Starts from the cache when there is
// one and then looks for a newer descriptor once per run.
class SelfCrossPromotionHandler : public PromoFeed {
 public:
  static inline bool updatesChecked = false;

  bool SplashLoadCrossPromotion = false;
  int randomNumberofApps = -99;
  engine::Ref<engine::Button> OkBtn;
  engine::Ref<engine::SceneObject> PromoWindow;  // not read

  void start() override;
  engine::Sequence updateMoreAppsPage(std::string responseJson);
  engine::Sequence updateUI(bool forceReplace = false);
  void UpdateFromCache();  // the panel again from what is cached (for buttons and tests)

 protected:
  const char* prefix() const override { return "SelfCrossPromo: "; }
  const FeedFiles& files() const override;
  bool& updatesCheckedFlag() override { return updatesChecked; }
  engine::Sequence descriptorReplaced(bool forceReplace) override { return updateUI(forceReplace); }
};

}  // namespace game::Mervane::SelfCrossPromo
