#pragma once

#include "engine/core/component.h"
#include "game/services/Adspref.h"

namespace engine {
class World;
}

namespace game {

// An interstitial when its object becomes active (a panel opening) or on request. With the
// network reachable the probe decides: connected, the remote flag "showAds" picks the waterfall
// of both networks or the primary network alone; not connected, only an interstitial already
// loaded shows.
class AdsCaller_Kelpa : public engine::Component {
 public:
  Adspref AdsType = Adspref::Menu;  // set with the panel; not read
  bool isSplash = false;

  void onEnable() override;

  void CallingAdsThroughAssignIds(Adspref adspref, bool tempOneToOne = false);
  void InternetResponce(bool connected);
  void CallStaticAd();
  void ShowInterstitialWaterfall();
  void CallingToAds();
  void CallAds();

  // The choice of InternetResponce without the holder's counter (an interstitial in place of a
  // reward makes the same one).
  static void showInterstitialFor(engine::World& world, bool connected);

 private:
  void probeThenDecide();
};

}  // namespace game
