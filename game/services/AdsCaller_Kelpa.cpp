/*
 * Decides whether an interstitial shows and from which network. Becoming active or being asked
 * leads to probeThenDecide, whose answer comes back through InternetResponce to
 * showInterstitialFor, which picks one of two helpers by the connection and a remote flag. The
 * operations registered at the end go to those helpers directly, without the probe. The skip of
 * the first ad rests on AssignAdIds_Kelpa::adsCounter, a count shared between callers.
 */
#include "game/services/AdsCaller_Kelpa.h"

#include <string>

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

// No remote configuration, or none with the flag, counts as off, which leaves the primary network
// alone.
bool showAdsRemotely() {
  auto* remote = AssignAdIds_Kelpa::remoteConfig();
  return remote && remote->getBool("showAds", false);
}

void showStatic() {
  auto* primary = PrimaryAds_Kelpa::_instance.get();
  if (primary && primary->HasPrimaryInterstitial()) primary->ShowPrimaryInterstitial();
}

void showWaterfall(engine::World& world) {
  auto* primary = PrimaryAds_Kelpa::_instance.get();
  if (primary && primary->HasPrimaryInterstitial()) {
    primary->ShowPrimaryInterstitial();
    return;
  }
  // With nothing loaded in either network no ad shows this time; the preload is for a later call.
  auto* second = world.findObjectOfType<SecondaryAdsStartup_Kelpa>();
  if (!second) return;
  if (second->HasInterstitial())
    second->ShowInterstitial();
  else
    second->PreloadInterstitial();
}

}  // namespace

void AdsCaller_Kelpa::onEnable() {
  guard(*this, "onEnable (function not set)", [&] {
    if (isSplash) return;
    auto* holder = AssignAdIds_Kelpa::instance.get();
    if (AssignAdIds_Kelpa::adsCounter == 0 && holder && holder->wantToSkipFirstAd) {
      world().log().info("AdsCaller_Kelpa: the first interstitial of the run is skipped");
    } else if (networkReachable(world())) {
      probeThenDecide();
    }
    // Counts openings, not ads: it goes up even with no network, so only the first opening that is
    // not a splash can be skipped.
    ++AssignAdIds_Kelpa::adsCounter;
  });
}

void AdsCaller_Kelpa::probeThenDecide() {
  if (adsSwitchedOff(world())) return;  // nothing is asked of the network either
  auto* probe = CheckInternetConnectivity_Kelpa::_instance.get();
  if (!probe) return;
  // The answer may come after this object is gone; the captured Ref then gives null and the answer
  // is dropped.
  probe->CheckInternetConnection(
      [self = ref<AdsCaller_Kelpa>()](bool connected, CheckInternetConnectivity_Kelpa&) {
        if (auto* me = self.get()) me->InternetResponce(connected);
      });
}

void AdsCaller_Kelpa::CallingAdsThroughAssignIds(Adspref adspref, bool) {
  guard(*this, "CallingAdsThroughAssignIds (function not set)", [&] {
    world().log().info("AdsCaller_Kelpa: interstitial request " +
                       std::to_string(static_cast<int>(adspref)));
    if (networkReachable(world())) probeThenDecide();
  });
}

void AdsCaller_Kelpa::showInterstitialFor(engine::World& world, bool connected) {
  if (adsSwitchedOff(world)) return;
  if (!connected) {
    showStatic();  // one already loaded can still be shown
  } else if (showAdsRemotely()) {
    showWaterfall(world);
  } else {
    showStatic();
  }
}

void AdsCaller_Kelpa::InternetResponce(bool connected) {
  guard(*this, "InternetResponce (function not set)", [&] {
    showInterstitialFor(world(), connected);
    // Counts connected answers, whether or not an interstitial was ready to show.
    if (connected)
      if (auto* holder = AssignAdIds_Kelpa::instance.get()) ++holder->interAdsCounter;
  });
}

void AdsCaller_Kelpa::CallStaticAd() {
  guard(*this, "CallStaticAd", [] { showStatic(); });
}

void AdsCaller_Kelpa::ShowInterstitialWaterfall() {
  guard(*this, "ShowInterstitialWaterfall", [&] { showWaterfall(world()); });
}

void AdsCaller_Kelpa::CallingToAds() {
  ShowInterstitialWaterfall();
}

void AdsCaller_Kelpa::CallAds() {
  ShowInterstitialWaterfall();
}

SUNNY_REGISTER(AdsCaller_Kelpa) {
  using C = AdsCaller_Kelpa;
  engine::describe<C>("AdsCaller_Kelpa")
      .field("AdsType", &C::AdsType)
      .field("isSplash", &C::isSplash)
      .op("CallStaticAd", &C::CallStaticAd)
      .op("ShowInterstitialWaterfall", &C::ShowInterstitialWaterfall)
      .op("CallingToAds", &C::CallingToAds)
      .op("CallAds", &C::CallAds);
}

}  // namespace game
