#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/services/ad_network.h"
#include "game/services/banner_view.h"

namespace game {

// The wrapper of the primary ad network (the settings name it: "ads/primaryNetwork"): banner,
// interstitial and rewarded video, with the handlers that log every event and tell the waiting
// object how an ad ended.
class PrimaryAds_Kelpa : public engine::Component {
 public:
  static inline engine::Ref<PrimaryAds_Kelpa> _instance;
  // The network's objects, none at start: the banner view (kept for the run once made, also when
  // destroyed), and the network that holds the current interstitial and the rewarded video.
  static inline std::shared_ptr<BannerView> bannerView;
  static inline std::shared_ptr<engine::AdNetwork> interstitial;
  static inline std::shared_ptr<engine::AdNetwork> rewardBasedVideo;

  // The network itself; made from the settings when the object is created unless already set.
  std::shared_ptr<engine::AdNetwork> network;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void DestoryBanner();
  void RequestPrimaryInterstitial();
  bool HasPrimaryInterstitial();
  void ShowPrimaryInterstitial();
  void CallRewardBasedVideo();
  void LoadRewardBasedVideo();
  bool HasRewardedAvaiable();
  void ShowRewardedAds();

 private:
  engine::Sequence bannerSequence();
  void initialised();
  void handle(const engine::AdNotice& notice);
  void handleRewarded(const engine::AdNotice& notice);
  engine::AdRequest request(const std::string& unitId) const;

  bool rewardedThisShowing_ = false;
};

}  // namespace game
