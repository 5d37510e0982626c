/*
 * Turns a request to unlock an item into an interstitial in two steps: a reachability test first,
 * then the connectivity probe, whose callback passes its result to AdsCaller_Kelpa.
 */
#include "game/services/InterstitialBasedItemsUnlocking_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/AdsCaller_Kelpa.h"
#include "game/services/CheckInternetConnectivity_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

void InterstitialBasedItemsUnlocking_Kelpa::awake() {
  // The first to wake keeps the place; a later one takes it only if the reference is empty.
  if (!instance) instance = ref<InterstitialBasedItemsUnlocking_Kelpa>();
}

void InterstitialBasedItemsUnlocking_Kelpa::CallAdToUnockItem() {
  guard(*this, "CallAdToUnockItem (function not set)", [&] {
    if (!networkReachable(world())) {
      showLongToast(world(), "Sorry,No Internet Connection");
      return;
    }
    if (auto* probe = CheckInternetConnectivity_Kelpa::_instance.get())
      probe->CheckInternetConnection([self = ref<InterstitialBasedItemsUnlocking_Kelpa>()](
                                         bool connected, CheckInternetConnectivity_Kelpa&) {
        // The answer may come after this component is gone, so the callback holds a reference and
        // checks it, where a captured this could dangle.
        if (auto* me = self.get()) AdsCaller_Kelpa::showInterstitialFor(me->world(), connected);
      });
  });
}

SUNNY_REGISTER(InterstitialBasedItemsUnlocking_Kelpa) {
  using I = InterstitialBasedItemsUnlocking_Kelpa;
  engine::describe<I>("InterstitialBasedItemsUnlocking_Kelpa")
      .field("videoInterstitialCounter", &I::videoInterstitialCounter)
      .op("CallAdToUnockItem", &I::CallAdToUnockItem);
}

}  // namespace game
