/*
 * Records this object as the one to call back, then asks the shared unlocking component for an
 * interstitial if the network is reachable.
 */
#include "game/services/DestroyableInterstitialAdCaller_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/services/InterstitialBasedItemsUnlocking_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

void DestroyableInterstitialAdCaller_Kelpa::CallInterstiatialAdForReward() {
  // Set before the request, so the callback object is already in place when CallAdToUnockItem
  // runs. It also stays set when the network check below ends the call.
  InterstitialBasedItemsUnlocking_Kelpa::callBackObjectForInter = object().shared_from_this();
  if (!networkReachable(world())) {
    showLongToast(world(), "No, Network Available");
    return;
  }
  if (auto* unlocking = InterstitialBasedItemsUnlocking_Kelpa::instance.get())
    unlocking->CallAdToUnockItem();
}

SUNNY_REGISTER(DestroyableInterstitialAdCaller_Kelpa) {
  using D = DestroyableInterstitialAdCaller_Kelpa;
  engine::describe<D>("DestroyableInterstitialAdCaller_Kelpa")
      .op("CallInterstiatialAdForReward", &D::CallInterstiatialAdForReward)
      .op("AdWatched", &D::AdWatched);
}

}  // namespace game
