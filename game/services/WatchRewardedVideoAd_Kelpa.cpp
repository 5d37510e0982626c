/*
 * Takes a request for a rewarded video to a network that can show one, or to a failure message.
 * CallRewardedAd settles the early cases and starts the connection probe, whose answer arrives in
 * InternetResponce; that picks the primary network alone or the waterfall over both.
 * callBackObject must be set before a request, since tell sends the outcome there and clears it.
 * The target and videoOnScreen are static, so the static tell methods need no instance.
 */
#include "game/services/WatchRewardedVideoAd_Kelpa.h"

#include <utility>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/CheckInternetConnectivity_Kelpa.h"
#include "game/services/PrimaryAds_Kelpa.h"
#include "game/services/SecondaryAdsStartup_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

namespace {

constexpr const char* kNoInternet = "Sorry,No Internet Connection";
constexpr const char* kSlow = "Sorry, Internet Seems to be slow.";
constexpr const char* kNoVideo = "Sorry,No Video Available";

// Shows the primary network's video when one is loaded.
bool showLoadedPrimary() {
  auto* primary = PrimaryAds_Kelpa::_instance.get();
  if (!primary || !primary->HasRewardedAvaiable()) return false;
  primary->ShowRewardedAds();
  return true;
}

}  // namespace

void WatchRewardedVideoAd_Kelpa::tell(const char* message) {
  // The target is cleared before the message goes out. A script that sets a new target while
  // handling the message keeps it, and a repeated outcome finds nobody to tell.
  auto waiting = std::exchange(callBackObject, nullptr);
  sendOutcome(waiting, message);
}

void WatchRewardedVideoAd_Kelpa::tellLoadFailed() {
  // While a video is showing, the waiting object must hear how that video ends, not that some
  // other load failed.
  if (!videoOnScreen) tell("RewardedVideoFailed");
}

void WatchRewardedVideoAd_Kelpa::start() {
  instance = ref<WatchRewardedVideoAd_Kelpa>();
  // The flag is static and would otherwise carry over from an earlier instance, silencing
  // tellLoadFailed.
  videoOnScreen = false;
}

void WatchRewardedVideoAd_Kelpa::failWithToast(const char* toast) {
  tell("RewardedVideoFailed");
  // A null toast means the failure is told without any text on screen.
  if (toast) showLongToast(world(), toast);
}

void WatchRewardedVideoAd_Kelpa::CallRewardedAd() {
  guard(*this, "CallRewardedAd (function not set)", [&] {
    world().log().info("call rewarded");
    auto* holder = AssignAdIds_Kelpa::instance.get();
    if (holder && holder->TestingInEditor) return;
    if (adsSwitchedOff(world())) {
      // No video to watch: the reward comes at once.
      tell("VideoWatches");
      return;
    }
    if (!networkReachable(world())) return failWithToast(kNoInternet);
    auto* probe = CheckInternetConnectivity_Kelpa::_instance.get();
    // The result is also false when there is no probe object, which takes the same slow path. The
    // callback holds a reference and checks it, because the answer may come after this component
    // is gone.
    const bool asked = probe && probe->CheckInternetConnection(
                                    [self = ref<WatchRewardedVideoAd_Kelpa>()](
                                        bool connected, CheckInternetConnectivity_Kelpa&) {
                                      if (auto* me = self.get()) me->InternetResponce(connected);
                                    });
    // A probe already running drops the request: decide as for a slow network instead of
    // leaving the child waiting for an answer that never comes.
    if (!asked) InternetResponce(false);
  });
}

void WatchRewardedVideoAd_Kelpa::InternetResponce(bool connected) {
  guard(*this, "InternetResponce (function not set)", [&] {
    if (connected) {
      auto* remote = AssignAdIds_Kelpa::remoteConfig();
      // Without a remote config, or with showAds unset, only the primary network is tried.
      if (remote && remote->getBool("showAds", false))
        CallRewardedWaterfall();
      else
        CallPrimaryRewarded();
      return;
    }
    // A video that is already loaded is worth showing even when the probe failed.
    if (showLoadedPrimary()) return;
    // The failure is told before the new load starts, so if that load fails too, tellLoadFailed
    // finds no target left and the object hears one outcome.
    tell("RewardedVideoFailed");
    if (auto* primary = PrimaryAds_Kelpa::_instance.get()) primary->LoadRewardBasedVideo();
    showLongToast(world(), kSlow);
  });
}

bool WatchRewardedVideoAd_Kelpa::primaryShownOrOffline() {
  // Asked again here because both paths can also be called directly, without the checks in
  // CallRewardedAd. True means the request is settled, not that a video is showing.
  if (!networkReachable(world())) {
    failWithToast(kNoInternet);
    return true;
  }
  return showLoadedPrimary();
}

void WatchRewardedVideoAd_Kelpa::CallPrimaryRewarded() {
  guard(*this, "CallPrimaryRewarded (function not set)", [&] {
    if (primaryShownOrOffline()) return;
    tell("RewardedVideoFailed");
    if (auto* primary = PrimaryAds_Kelpa::_instance.get()) primary->LoadRewardBasedVideo();
  });
}

void WatchRewardedVideoAd_Kelpa::CallRewardedWaterfall() {
  guard(*this, "CallRewardedWaterfall (function not set)", [&] {
    if (primaryShownOrOffline()) return;
    // The primary had nothing ready, so it is refilled for a later request whatever the second
    // network does now.
    if (auto* primary = PrimaryAds_Kelpa::_instance.get()) primary->LoadRewardBasedVideo();
    auto* second = world().findObjectOfType<SecondaryAdsStartup_Kelpa>();
    if (second && second->HasRewardedVideo()) {
      second->ShowRewardedVideo();
      return;
    }
    // This load also serves a later request; the current one fails right away instead of waiting
    // for it.
    if (second) second->LoadRewardedVideo();
    failWithToast(kNoVideo);
  });
}

void WatchRewardedVideoAd_Kelpa::CallToRewardedAd() {
  // Enters the waterfall directly, without the probe or the showAds choice.
  CallRewardedWaterfall();
}

SUNNY_REGISTER(WatchRewardedVideoAd_Kelpa) {
  using W = WatchRewardedVideoAd_Kelpa;
  engine::describe<W>("WatchRewardedVideoAd_Kelpa")
      .field("rewardedAdsSequence", &W::rewardedAdsSequence)
      .op("CallRewardedAd", &W::CallRewardedAd)
      .op("CallPrimaryRewarded", &W::CallPrimaryRewarded)
      .op("CallRewardedWaterfall", &W::CallRewardedWaterfall)
      .op("CallToRewardedAd", &W::CallToRewardedAd);
}

}  // namespace game
