/*
 * Passes one confirm tap per opening on to the watch component; asked_ carries that limit, and
 * onEnable lifts it.
 */
#include "game/services/RewardedVideoConfirmationPopup_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/WatchRewardedVideoAd_Kelpa.h"

namespace game {

void RewardedVideoConfirmationPopup_Kelpa::onEnable() {
  asked_ = false;
}

void RewardedVideoConfirmationPopup_Kelpa::start() {
  world().log().info("Going to Deactive Object");
  // Reopening the popup enables it again, which runs onEnable and allows a new request.
  object().setActive(false);
}

void RewardedVideoConfirmationPopup_Kelpa::ShowRewardedAd() {
  guard(*this, "ShowRewardedAd", [&] {
    // A second tap on confirm while the first is on its way would ask for a second video.
    if (asked_) return;
    // An empty reference is looked up at the first tap and kept for later ones.
    if (!watchVideoScript)
      if (auto* found = world().findObjectOfType<WatchRewardedVideoAd_Kelpa>())
        watchVideoScript = found->ref<WatchRewardedVideoAd_Kelpa>();
    if (!watchVideoScript) return;
    // Set only once a script is found, so a tap that found none can be repeated.
    asked_ = true;
    watchVideoScript->CallRewardedAd();
  });
}

SUNNY_REGISTER(RewardedVideoConfirmationPopup_Kelpa) {
  using R = RewardedVideoConfirmationPopup_Kelpa;
  engine::describe<R>("RewardedVideoConfirmationPopup_Kelpa")
      .field("watchVideoScript", &R::watchVideoScript)
      .op("ShowRewardedAd", &R::ShowRewardedAd);
}

}  // namespace game
