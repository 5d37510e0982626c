/*
 * Connects the primary ad network to the game: it loads and shows banner, interstitial and
 * rewarded video, and turns the network's notices into messages for the object waiting on an ad.
 * awake claims the static _instance and makes the network unless one is set, start attaches the
 * listener and initialises it, and initialised begins the first loads. The interstitial and
 * rewardBasedVideo statics point at that same network, so a non-null value means a request was
 * made, not that an ad is loaded. Notices enter through handle, which passes rewarded ones to
 * handleRewarded.
 */
#include "game/services/PrimaryAds_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/settings.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/InterstitialBasedItemsUnlocking_Kelpa.h"
#include "game/services/WatchRewardedVideoAd_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

namespace {

using engine::AdEvent;
using engine::AdFormat;

// The banner as the holder sees it. A destroyed view stays referenced and does nothing more.
class PrimaryBannerView : public BannerView {
 public:
  // The network is held weakly, so a view kept by the settings holder does not keep the network
  // alive.
  PrimaryBannerView(std::weak_ptr<engine::AdNetwork> network, engine::Ref<PrimaryAds_Kelpa> owner)
      : network_(std::move(network)), owner_(std::move(owner)) {}
  void show() override {
    auto n = network_.lock();
    // Showing needs a living owner, because the ads switch is read through its world; hiding and
    // destroying work without one.
    if (n && !destroyed_ && owner_ && !adsSwitchedOff(owner_->world())) n->showBanner();
  }
  void hide() override {
    if (auto n = network_.lock(); n && !destroyed_) n->hideBanner();
  }
  void destroy() override {
    if (auto n = network_.lock(); n && !destroyed_) n->destroyBanner();
    // Set even when the network is already gone, so later calls on this view do nothing.
    destroyed_ = true;
  }

 private:
  std::weak_ptr<engine::AdNetwork> network_;
  engine::Ref<PrimaryAds_Kelpa> owner_;
  bool destroyed_ = false;
};

// Null while there is no settings holder, so callers test the result before using it.
AssignAdIds_Kelpa* holder() {
  return AssignAdIds_Kelpa::instance.get();
}

}  // namespace

void PrimaryAds_Kelpa::awake() {
  // A copy in a room opened later gives way with its settings holder; the first one stays.
  if (_instance || !object().activeInHierarchy()) return;
  _instance = ref<PrimaryAds_Kelpa>();
  // These statics outlive any one component, so a new first instance drops what an earlier one
  // left behind.
  bannerView.reset();
  interstitial.reset();
  rewardBasedVideo.reset();
  if (!network) {
    const std::string name = world().settings().text("ads/primaryNetwork", "house");
    network = engine::AdNetwork::make(name, world());
    if (!network)
      world().log().error("PrimaryAds_Kelpa: no ad network called '" + name +
                          "' (ads/primaryNetwork); no ads are shown");
  }
}

void PrimaryAds_Kelpa::start() {
  guard(*this, "start", [&] {
    // A copy that lost the claim in awake stops here and leaves the listener and the holder's
    // banner request alone.
    if (!network || _instance.get() != this) return;
    // The reference is resolved again at each event, so a notice that comes after the component is
    // gone is dropped. The listener is attached before initialise, so notices sent during
    // initialisation are heard too.
    network->setListener([self = ref<PrimaryAds_Kelpa>()](const engine::AdNotice& n) {
      if (auto* me = self.get()) guard(*me, "ad event", [&] { me->handle(n); });
    });
    if (auto* h = holder()) {
      // Goes through _instance rather than a captured object, and returns null when RequestBanner
      // made no view.
      h->primaryBannerRequest = [](bool) -> std::shared_ptr<BannerView> {
        if (auto* primary = _instance.get()) primary->RequestBanner();
        return bannerView;
      };
    }
    network->initialise([self = ref<PrimaryAds_Kelpa>()] {
      if (auto* me = self.get()) me->initialised();
    });
  });
}

void PrimaryAds_Kelpa::initialised() {
  world().log().info("PrimaryAds_Kelpa: the network is ready");
  startSequence(bannerSequence());
  RequestPrimaryInterstitial();
  CallRewardBasedVideo();
}

void PrimaryAds_Kelpa::update() {
  if (!network) return;
  // A parent who switches ads off sees the banner go at once.
  if (adsSwitchedOff(world()) && network->bannerShowing()) network->hideBanner();
  // Unscaled time keeps the network running at real speed when game time is slowed or stopped.
  network->update(world().time().unscaledDeltaTime);
}

void PrimaryAds_Kelpa::onDestroy() {
  // Only the claiming instance clears the shared pointers; otherwise destroying a duplicate would
  // take the ads away from the live one.
  if (_instance.get() == this) {
    bannerView.reset();
    interstitial.reset();
    rewardBasedVideo.reset();
  }
  if (network) network->setListener(nullptr);
}

engine::Sequence PrimaryAds_Kelpa::bannerSequence() {
  // Tries once a second until a view exists. While ads are off or the holder does not ask for a
  // banner it goes on waiting, so a later change is noticed within about a second.
  while (!bannerView) {
    co_await engine::wait(1.0);
    auto* h = holder();
    if (h && h->showBanner == ShowBannerEnum::showBanner && !adsSwitchedOff(world()))
      RequestBanner();
  }
}

engine::AdRequest PrimaryAds_Kelpa::request(const std::string& unitId) const {
  // Without a settings holder the family flag is false.
  auto* h = holder();
  return {unitId, h && h->IsForFamily};
}

void PrimaryAds_Kelpa::RequestBanner() {
  try {
    auto* h = holder();
    // Thrown to reach the catch below, so the reason is logged and the caller sees no exception.
    if (!network || !h) throw std::runtime_error("no primary network or settings holder");
    if (bannerView) return;  // one view for the whole run
    if (adsSwitchedOff(world())) return;
    network->loadBanner(request(h->norvBanner),
                        h->bannerType == BannerType::Simple_Banner ? engine::BannerSize::Standard
                                                                   : engine::BannerSize::FullWidth,
                        static_cast<engine::BannerPlace>(h->adsPosition));
    // Assigned only after loadBanner has returned: if that throws, bannerView stays null and
    // bannerSequence tries again.
    bannerView = std::make_shared<PrimaryBannerView>(network, ref<PrimaryAds_Kelpa>());
    h->bannerView = bannerView;
  } catch (const std::exception& e) {
    world().log().info(std::string("Exception in requestion banner with msseage ") + e.what());
  }
}

void PrimaryAds_Kelpa::ShowBanner() {
  if (bannerView) bannerView->show();
}

void PrimaryAds_Kelpa::HideBanner() {
  if (bannerView) bannerView->hide();
}

// The pointer is kept after destroying. RequestBanner and bannerSequence therefore still see a
// view, and no second banner is requested.
void PrimaryAds_Kelpa::DestoryBanner() {
  if (bannerView) bannerView->destroy();
}

void PrimaryAds_Kelpa::RequestPrimaryInterstitial() {
  guard(*this, "RequestPrimaryInterstitial", [&] {
    if (!network) return;
    auto* h = holder();
    // Set before the load, since HasPrimaryInterstitial and ShowPrimaryInterstitial ask through
    // this pointer.
    interstitial = network;
    network->loadInterstitial(request(h ? h->norvInterstial : std::string()));
  });
}

bool PrimaryAds_Kelpa::HasPrimaryInterstitial() {
  const bool loaded = interstitial && interstitial->interstitialLoaded();
  // The query has a side effect: a "no" also starts a load, so a later call may find an
  // interstitial ready.
  if (!loaded) RequestPrimaryInterstitial();
  return loaded;
}

void PrimaryAds_Kelpa::ShowPrimaryInterstitial() {
  guard(*this, "ShowPrimaryInterstitial", [&] {
    if (interstitial && !adsSwitchedOff(world())) interstitial->showInterstitial();
  });
}

void PrimaryAds_Kelpa::CallRewardBasedVideo() {
  guard(*this, "CallRewardBasedVideo", [&] {
    // Must come before LoadRewardBasedVideo, which does nothing while this pointer is null.
    rewardBasedVideo = network;
    LoadRewardBasedVideo();
  });
}

void PrimaryAds_Kelpa::LoadRewardBasedVideo() {
  guard(*this, "LoadRewardBasedVideo", [&] {
    auto* h = holder();
    if (rewardBasedVideo) rewardBasedVideo->loadRewarded(request(h ? h->norvRewarded : ""));
  });
}

bool PrimaryAds_Kelpa::HasRewardedAvaiable() {
  return rewardBasedVideo && rewardBasedVideo->rewardedLoaded();
}

void PrimaryAds_Kelpa::ShowRewardedAds() {
  guard(*this, "ShowRewardedAds", [&] {
    if (rewardBasedVideo) rewardBasedVideo->showRewarded();
  });
}

void PrimaryAds_Kelpa::handle(const engine::AdNotice& n) {
  auto& log = world().log();
  if (n.format == AdFormat::Rewarded) return handleRewarded(n);
  switch (n.event) {
    case AdEvent::Loaded:
      log.info("HandleAdLoaded event received");
      break;
    case AdEvent::FailedToLoad:
      log.info("HandleFailedToReceiveAd event received with message: " + n.message);
      break;
    case AdEvent::Opened:
      log.info("HandleAdOpened event received");
      break;
    case AdEvent::Closed:
      log.info("HandleAdClosed event received");
      // Banner notices reach this switch too, so closing is checked for format before an
      // interstitial outcome is sent.
      if (n.format == AdFormat::Interstitial) {
        sendOutcome(InterstitialBasedItemsUnlocking_Kelpa::callBackObjectForInter, "AdWatched");
        if (interstitial) interstitial->destroyInterstitial();
        // The pointer is dropped before the new request, because RequestPrimaryInterstitial sets
        // it again; in the other order the fresh one would be lost.
        interstitial.reset();
        RequestPrimaryInterstitial();
      }
      break;
    case AdEvent::LeftApplication:
      log.info("HandleAdLeavingApplication event received");
      break;
    case AdEvent::Started:
    case AdEvent::Rewarded:
      break;
  }
}

void PrimaryAds_Kelpa::handleRewarded(const engine::AdNotice& n) {
  auto& log = world().log();
  using Watch = WatchRewardedVideoAd_Kelpa;
  switch (n.event) {
    case AdEvent::Loaded:
      log.info("HandleRewardBasedVideoLoaded event received");
      break;
    case AdEvent::FailedToLoad:
      log.info("HandleRewardBasedVideoFailedToLoad event received with message: " + n.message);
      Watch::tellLoadFailed();
      break;
    case AdEvent::Opened:
      log.info("HandleRewardBasedVideoOpened event received");
      // Each showing starts unrewarded, so a reward from an earlier video cannot hide a failure of
      // this one.
      rewardedThisShowing_ = false;
      Watch::videoOnScreen = true;
      break;
    case AdEvent::Started:
      log.info("HandleRewardBasedVideoStarted event received");
      break;
    case AdEvent::Rewarded: {
      engine::Json amount = n.amount;
      log.info("HandleRewardBasedVideoRewarded event received for " + amount.dump() + " " +
               n.rewardType);
      rewardedThisShowing_ = true;
      Watch::tell("VideoWatches");
      // The next video is requested at the reward, without waiting for this one to close.
      LoadRewardBasedVideo();
      break;
    }
    case AdEvent::Closed:
      log.info("HandleRewardBasedVideoClosed event received");
      // A video watched to its reward has had its outcome; closing it is no failure.
      Watch::videoOnScreen = false;
      // Opened, Closed sends RewardedVideoFailed; Opened, Rewarded, Closed sends only
      // VideoWatches, so a showing gets one outcome.
      if (!rewardedThisShowing_) Watch::tell("RewardedVideoFailed");
      rewardedThisShowing_ = false;
      break;
    case AdEvent::LeftApplication:
      log.info("HandleRewardBasedVideoLeftApplication event received");
      break;
  }
}

SUNNY_REGISTER(PrimaryAds_Kelpa) {
  using P = PrimaryAds_Kelpa;
  engine::describe<P>("PrimaryAds_Kelpa")
      .op("RequestBanner", &P::RequestBanner)
      .op("ShowBanner", &P::ShowBanner)
      .op("HideBanner", &P::HideBanner)
      .op("DestoryBanner", &P::DestoryBanner)
      .op("RequestPrimaryInterstitial", &P::RequestPrimaryInterstitial)
      .op("ShowPrimaryInterstitial", &P::ShowPrimaryInterstitial)
      .op("CallRewardBasedVideo", &P::CallRewardBasedVideo)
      .op("LoadRewardBasedVideo", &P::LoadRewardBasedVideo)
      .op("ShowRewardedAds", &P::ShowRewardedAds);
}

}  // namespace game
