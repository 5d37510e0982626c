/*
 * Runs the second ad network and reports how its ads ended. start initialises the network,
 * requests a video and an interstitial, and attaches a listener that turns each notice into text
 * with eventText. That text is sent as a message to the object with this one's name, where
 * OnSecondaryAdEvent tells the waiting object and loads the next ad. The texts are thus a contract
 * between eventText and OnSecondaryAdEvent, and a change to one needs the same change in the
 * other.
 */
#include "game/services/SecondaryAdsStartup_Kelpa.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/settings.h"
#include "game/common/script_helpers.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/InterstitialBasedItemsUnlocking_Kelpa.h"
#include "game/services/WatchRewardedVideoAd_Kelpa.h"
#include "game/services/ad_kit.h"

namespace game {

using engine::AdEvent;
using engine::AdFormat;

// Only the text for a closed video depends on rewardedThisShowing; the caller must have updated
// that flag for the current notice first.
std::string SecondaryAdsStartup_Kelpa::eventText(const engine::AdNotice& n,
                                                 bool rewardedThisShowing) {
  const bool video = n.format == AdFormat::Rewarded;
  switch (n.event) {
    case AdEvent::Loaded:
      return video ? "VIDEOLOADED" : "INTERLOADED";
    case AdEvent::FailedToLoad:
      return video ? "LOADFAILED" : "INTERLOADFAILED";
    case AdEvent::Opened:
      return video ? "VIDEOSHOWN" : "SHOWNINTER";
    case AdEvent::Started:
      return "VIDEOSTARTED";
    case AdEvent::Rewarded:
      return "REWARDAPPROVEDINFO";
    // A video closed after its reward has had its outcome: only one closed early is stopped.
    case AdEvent::Closed:
      return video ? (rewardedThisShowing ? "VIDEOCLOSED" : "VIDEOSTOPPED") : "HIDDENINTER";
    case AdEvent::LeftApplication:
      return "LEFTAPPLICATION";
  }
  return "";
}

void SecondaryAdsStartup_Kelpa::awake() {
  if (network || !object().activeInHierarchy()) return;  // a copy giving way makes none
  const std::string name = world().settings().text("ads/secondNetwork", "house");
  network = engine::AdNetwork::make(name, world());
  if (!network)
    world().log().error("SecondaryAdsStartup_Kelpa: no ad network called '" + name +
                        "' (ads/secondNetwork)");
}

void SecondaryAdsStartup_Kelpa::start() {
  try {
    // Jumps to the catch, which logs the reason and skips the rest of the start-up.
    if (!network) throw std::runtime_error("no second network");
    network->setSdkKey(AssignAdIds_Kelpa::_peltoid);
    network->initialise([] {});
    LoadRewardedVideo();
    // The events come back as text to this object, found by its name.
    network->setListener([self = ref<SecondaryAdsStartup_Kelpa>()](const engine::AdNotice& n) {
      auto* me = self.get();
      if (!me) return;
      // The flags are set here rather than in the message handler, so they are right even when no
      // receiver is found by name.
      if (n.format == AdFormat::Rewarded && n.event == AdEvent::Opened) {
        me->rewardedThisShowing_ = false;
        WatchRewardedVideoAd_Kelpa::videoOnScreen = true;
      }
      if (n.format == AdFormat::Rewarded && n.event == AdEvent::Closed)
        WatchRewardedVideoAd_Kelpa::videoOnScreen = false;
      // Recorded before eventText is called. A later Closed then reads VIDEOCLOSED, which
      // OnSecondaryAdEvent ignores, instead of VIDEOSTOPPED, which reports a failure.
      if (n.format == AdFormat::Rewarded && n.event == AdEvent::Rewarded)
        me->rewardedThisShowing_ = true;
      const std::string text = eventText(n, me->rewardedThisShowing_);
      if (engine::SceneObject* receiver = me->world().find(me->object().name))
        receiver->sendMessage("OnSecondaryAdEvent", text, "second ad network");
    });
    PreloadInterstitial();
  } catch (const std::exception& e) {
    world().log().info(std::string("SecondaryAdsStartup_Kelpa: start-up stopped: ") + e.what());
  }
}

void SecondaryAdsStartup_Kelpa::update() {
  // Driven by unscaled time, so ads keep running while game time is slowed or stopped.
  if (network) network->update(world().time().unscaledDeltaTime);
}

void SecondaryAdsStartup_Kelpa::onDestroy() {
  if (network) network->setListener(nullptr);
}

void SecondaryAdsStartup_Kelpa::OnSecondaryAdEvent(const std::string& ev) {
  // Nothing pauses the game's sound while a house ad shows, so there is no pause to lift.
  using Watch = WatchRewardedVideoAd_Kelpa;
  // Matches a part anywhere in the text, so an event with extra words around its name is still
  // recognised.
  auto has = [&](const char* part) { return ev.find(part) != std::string::npos; };
  if (has("REWARDAPPROVEDINFO")) {
    // The next video is requested before the waiting object hears of its reward.
    LoadRewardedVideo();
    Watch::tell("VideoWatches");
  } else if (has("VIDEOSTOPPED")) {
    Watch::tell("RewardedVideoFailed");
  } else if (has("LOADFAILED")) {
    Watch::tellLoadFailed();
  }
  if (has("HIDDENINTER")) {
    // The outcome goes out first, then the next interstitial is loaded to replace the one just
    // closed.
    sendOutcome(InterstitialBasedItemsUnlocking_Kelpa::callBackObjectForInter, "AdWatched");
    PreloadInterstitial();
  }
  // Compared as a whole, because INTERLOADFAILED contains the same letters and would otherwise
  // reload the video as well.
  if (ev == "LOADFAILED") LoadRewardedVideo();
}

void SecondaryAdsStartup_Kelpa::PreloadInterstitial() {
  // Without a settings holder the family flag is false, as in LoadRewardedVideo.
  if (network)
    network->loadInterstitial(
        {"", AssignAdIds_Kelpa::instance && AssignAdIds_Kelpa::instance->IsForFamily});
}

void SecondaryAdsStartup_Kelpa::LoadRewardedVideo() {
  if (network)
    network->loadRewarded(
        {"", AssignAdIds_Kelpa::instance && AssignAdIds_Kelpa::instance->IsForFamily});
}

// Unlike HasPrimaryInterstitial in the primary wrapper, this only asks and starts no load.
bool SecondaryAdsStartup_Kelpa::HasInterstitial() const {
  return network && network->interstitialLoaded();
}

void SecondaryAdsStartup_Kelpa::ShowInterstitial() {
  if (network && !adsSwitchedOff(world())) network->showInterstitial();
}

bool SecondaryAdsStartup_Kelpa::HasRewardedVideo() const {
  return network && network->rewardedLoaded();
}

void SecondaryAdsStartup_Kelpa::ShowRewardedVideo() {
  // With ads switched off the call does nothing and sends no outcome itself.
  if (network && !adsSwitchedOff(world())) network->showRewarded();
}

SUNNY_REGISTER(SecondaryAdsStartup_Kelpa) {
  using S = SecondaryAdsStartup_Kelpa;
  engine::describe<S>("SecondaryAdsStartup_Kelpa")
      .op("OnSecondaryAdEvent", &S::OnSecondaryAdEvent)
      .op("PreloadInterstitial", &S::PreloadInterstitial)
      .op("LoadRewardedVideo", &S::LoadRewardedVideo);
}

}  // namespace game
