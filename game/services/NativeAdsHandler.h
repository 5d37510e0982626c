#pragma once

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/services/promo_feed_handler.h"

namespace game::Mervane::SelfCrossPromo {

// The native ad panel: one random app of its own descriptor in an image view, with one button to
// its store page (behind the parental gate), and another pick every 10 seconds. Runs only when ads
// may show. It keeps the pictures it downloads, so a later start can show them offline.
class NativeAdsHandler : public PromoFeed {
 public:
  static constexpr double kSwitchSeconds = 10.0;
  static inline bool updatesChecked = false;

  int randomNumberofApps = -99;

  void start() override;
  engine::Sequence updateNativeAds(std::string responseJson);
  engine::Sequence updateUI(bool forceReplace = false);
  // One pick now: another app than the one shown when there is one; its picture downloaded first
  // when it is missing.
  engine::Sequence ShowRandomApp();

 protected:
  const char* prefix() const override { return "NativeAds: "; }
  const FeedFiles& files() const override;
  bool& updatesCheckedFlag() override { return updatesChecked; }
  engine::Sequence descriptorReplaced(bool forceReplace) override { return updateUI(forceReplace); }

 private:
  engine::Sequence runFromCache();
  engine::Sequence cycle();
  bool cycling_ = false;
};

}  // namespace game::Mervane::SelfCrossPromo
