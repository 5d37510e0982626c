#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/services/ad_network.h"

namespace game {

// The second ad network (the settings name it: "ads/secondNetwork"): started with the stored
// SDK key, it preloads a rewarded video and an interstitial, and its events reach this object's
// OnSecondaryAdEvent as text, sent by the object's name.
class SecondaryAdsStartup_Kelpa : public engine::Component {
 public:
  // Made from the settings when the object is created unless already set.
  std::shared_ptr<engine::AdNetwork> network;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  void OnSecondaryAdEvent(const std::string& ev);

  void PreloadInterstitial();
  bool HasInterstitial() const;
  void ShowInterstitial();
  void LoadRewardedVideo();
  bool HasRewardedVideo() const;
  void ShowRewardedVideo();

  // The event texts the network's notices become.
  static std::string eventText(const engine::AdNotice& notice, bool rewardedThisShowing);

 private:
  bool rewardedThisShowing_ = false;
};

}  // namespace game
