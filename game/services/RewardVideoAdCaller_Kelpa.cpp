/*
 * Starts a rewarded video for one button and handles its outcome. CallRewardedVideo stores this
 * object as callBackObject, then opens the popup or asks the watch component directly; the answer
 * comes back later as VideoWatches or RewardedVideoFailed. Since callBackObject is static, the
 * latest caller to set it is the one recorded.
 */
#include "game/services/RewardVideoAdCaller_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/rewards/star_gotopos.h"
#include "game/services/WatchRewardedVideoAd_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

void RewardVideoAdCaller_Kelpa::CallRewardedVideo() {
  guard(*this, "CallRewardedVideo", [&] {
    // Tested before the network, so with ads off the reward is given offline too.
    if (adsSwitchedOff(world())) {
      // No video with ads off: the reward comes at once, without the popup.
      WatchRewardedVideoAd_Kelpa::callBackObject = object().shared_from_this();
      // callBackObject has to be set first, as it names the object this outcome is meant for.
      WatchRewardedVideoAd_Kelpa::tell("VideoWatches");
      return;
    }
    if (!networkReachable(world())) {
      showLongToast(world(), "No, Network Available");
      // Runs the failure actions directly and leaves callBackObject as it was, since no video was
      // asked for.
      run(OnWatchVideoFailed, "OnWatchVideoFailed");
      return;
    }
    WatchRewardedVideoAd_Kelpa::callBackObject = object().shared_from_this();
    // With showPopup set but no popup assigned, the video is asked for directly.
    if (showPopup && confirmationPopup) {
      confirmationPopup->setActive(true);  // its confirm button goes on
    } else if (auto* watch = WatchRewardedVideoAd_Kelpa::instance.get()) {
      watch->CallRewardedAd();
    }
  });
}

void RewardVideoAdCaller_Kelpa::run(const std::vector<engine::Binding>& actions,
                                    const char* which) {
  const auto copy = actions;  // an action may change the list
  for (const auto& b : copy)
    engine::callBinding(world(), b, std::string("RewardVideoAdCaller_Kelpa.") + which);
}

void RewardVideoAdCaller_Kelpa::closePopup() {
  if (showPopup && confirmationPopup) confirmationPopup->setActive(false);
}

void RewardVideoAdCaller_Kelpa::VideoWatches() {
  guard(*this, "VideoWatches", [&] {
    run(OnWatchVideoSuccess, "OnWatchVideoSuccess");
    // The star is tried only when RewardInteger is 0, and the log line appears only when giving it
    // fails. Other values rely on the success actions alone.
    if (RewardInteger == 0 && !star_gotopos::giveFlyingStar(world()))
      world().log().info("RewardVideoAdCaller_Kelpa: no flying star in this room to give");
    closePopup();
  });
}

void RewardVideoAdCaller_Kelpa::RewardedVideoFailed() {
  guard(*this, "RewardedVideoFailed", [&] {
    run(OnWatchVideoFailed, "OnWatchVideoFailed");
    // The popup does not stay open over a video that will not come.
    closePopup();
  });
}

SUNNY_REGISTER(RewardVideoAdCaller_Kelpa) {
  using R = RewardVideoAdCaller_Kelpa;
  engine::describe<R>("RewardVideoAdCaller_Kelpa")
      .field("showPopup", &R::showPopup)
      .field("confirmationPopup", &R::confirmationPopup)
      .field("RewardInteger", &R::RewardInteger)
      .field("OnWatchVideoSuccess", &R::OnWatchVideoSuccess)
      .field("OnWatchVideoFailed", &R::OnWatchVideoFailed)
      .op("CallRewardedVideo", &R::CallRewardedVideo)
      .op("VideoWatches", &R::VideoWatches)
      .op("RewardedVideoFailed", &R::RewardedVideoFailed);
}

}  // namespace game
