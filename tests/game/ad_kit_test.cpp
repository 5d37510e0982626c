/*
 * Runs the ad kit against two scripted ad networks and a local HTTP server that serves both the
 * connectivity probe and the remote configuration. build() makes a world, lays the test's settings
 * over it, creates the kit and steps the frames in which the first loads happen; a test then
 * presses a button, changes rooms or sends an event, lets time pass with settle(), and compares
 * counts of loads, shows, toasts and reported outcomes. The kit is reached through static
 * instances and static callback objects, so the pointers kept in the fixture hold only until the
 * next build().
 */
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/parent_settings.h"
#include "engine/services/scripted_ad_network.h"
#include "engine/services/settings.h"
#include "engine/store/store.h"
#include "engine/ui/toast.h"
#include "game/services/AdsCaller_Kelpa.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/CheckInternetConnectivity_Kelpa.h"
#include "game/services/InterstitialBasedItemsUnlocking_Kelpa.h"
#include "game/services/PrimaryAds_Kelpa.h"
#include "game/services/RewardVideoAdCaller_Kelpa.h"
#include "game/services/SecondaryAdsStartup_Kelpa.h"
#include "game/services/TestAdCalls.h"
#include "game/services/WatchRewardedVideoAd_Kelpa.h"
#include "game/services/ad_kit.h"
#include "game/services/ads_sequence.h"
#include "game/services/test.h"
#include "http_server.h"

namespace {

using namespace engine;
using namespace game;
using ::testing::HasSubstr;
using Outcome = ScriptedAdNetwork::Outcome;

// Counts what a reward button's success and failure actions (and "AdWatched") were told.
class AdOutcomes : public Component {
 public:
  int succeeded = 0;
  int failed = 0;
  int adWatched = 0;
  void Succeeded() { ++succeeded; }
  void Failed() { ++failed; }
  void AdWatched() { ++adWatched; }
};

// The button's actions in rewardButton() name the component and its operations as text, so these
// strings have to match the ones used there.
SUNNY_REGISTER(AdOutcomes) {
  describe<AdOutcomes>("AdOutcomes")
      .op("Succeeded", &AdOutcomes::Succeeded)
      .op("Failed", &AdOutcomes::Failed)
      .op("AdWatched", &AdOutcomes::AdWatched);
}

// The outcomes a test scripts, by name: "loaded", "failed", "closed early", "rewarded".
void script(ScriptedAdNetwork& network, AdFormat format, const std::vector<std::string>& steps) {
  // Steps are consumed in order, and a load and the show that follows it each take one: {"loaded",
  // "rewarded"} is a successful load and then a video watched to its end. Any name other than the
  // first three stands for Rewarded.
  for (const auto& step : steps)
    network.script(format, step == "loaded"         ? Outcome::Loaded
                           : step == "failed"       ? Outcome::Failed
                           : step == "closed early" ? Outcome::ClosedEarly
                                                    : Outcome::Rewarded);
}

// The ad kit as the game holds it, on two scripted networks, probing a server of the test's own
// on 127.0.0.1 and fetching its remote configuration there.
class AdKit : public ::testing::Test {
 protected:
  void TearDown() override { reachabilityStandIn = nullptr; }

  // A fresh world with the kit; `beforeStart` scripts the networks before their first loads.
  // `beforeKit` runs before the kit exists (to set what a former run stored).
  void build(const Json& overrides = Json::object(), const std::function<void()>& beforeStart = {},
             const std::function<void()>& beforeKit = {}) {
    world.reset();  // the former run's kit goes first, as a new start would find it
    world = std::make_unique<World>();
    // The store already exists at this point but nothing has read it, so values written now look
    // to the kit like those of an earlier run.
    if (beforeKit) beforeKit();
    Json settings = {
        {"ads", {{"primaryNetwork", "scripted"}, {"secondNetwork", "scripted"}}},
        {"probe", {{"address", "127.0.0.1"}, {"tcpPort", server.port()}}},
        {"remoteConfig", {{"url", server.url("/remote.json")}, {"timeoutSeconds", 0.5}}}};
    // merge_patch merges nested objects key by key, so overriding only the probe's address keeps
    // its tcpPort. The guard matters for build({}, ...): the empty braces make a null Json, and
    // patching with a value that is not an object would replace the whole settings.
    if (overrides.is_object()) settings.merge_patch(overrides);
    // The overlay comes before the prefab, so that the kit finds the scripted networks and the
    // local addresses when it is created.
    world->settings().overlay(settings, "test", &world->log());
    ASSERT_NE(world->rooms().instantiatePrefab("shell/ad_kit.json"), nullptr);
    holder = AssignAdIds_Kelpa::instance.get();
    // The cast gives null when the settings chose another kind of network; the assertions below
    // turn that into a clear failure.
    primary = dynamic_cast<ScriptedAdNetwork*>(PrimaryAds_Kelpa::_instance->network.get());
    second = dynamic_cast<ScriptedAdNetwork*>(
        world->findObjectOfType<SecondaryAdsStartup_Kelpa>()->network.get());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(second, nullptr);
    // Runs when both networks exist but no frame has passed. The first loads are answered in the
    // frames stepped below, so a script added after them would miss those loads.
    if (beforeStart) beforeStart();
    world->stepFrames(3);  // started, the networks initialised, the first loads answered
  }

  // A reward button whose actions report to `outcomes`.
  RewardVideoAdCaller_Kelpa& rewardButton() {
    SceneObject& o = world->createObject("RewardButton");
    // Each button gets a counter of its own, so the counts start from zero for every button a test
    // makes.
    outcomes = &o.addComponent<AdOutcomes>();
    auto& caller = o.addComponent<RewardVideoAdCaller_Kelpa>();
    caller.RewardInteger = 1;  // no flying star: these tests hold no star bar
    caller.OnWatchVideoSuccess = {{o.shared_from_this(), "AdOutcomes", "Succeeded", nullptr}};
    caller.OnWatchVideoFailed = {{o.shared_from_this(), "AdOutcomes", "Failed", nullptr}};
    return caller;
  }

  // Steps frames (with a breath for the sockets) until `done`, at most `seconds` of game time.
  template <class F>
  void runUntil(F done, double seconds) {
    // Counts game time in frames of 1/60 s, so 4 seconds are at most 240 steps. The condition is
    // checked before each step, and one that already holds costs no frame. Running out of time is
    // not reported; the caller's own checks have to notice it.
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      world->step(1.0f / 60.0f);
      // Game time is simulated, but the probe and the remote document travel over real sockets,
      // which need real time to make progress between frames.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // The condition never holds, so the full time passes. That is what a check for something not
  // happening needs.
  void settle(double seconds = 4.0) {
    runUntil([] { return false; }, seconds);
  }
  // Toasts are counted through the log, which belongs to the world, so each build() starts the
  // count from zero.
  std::size_t toasts(const std::string& text) const { return world->log().count("toast: " + text); }
  std::size_t anyToasts() const { return world->log().count("toast: "); }

  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the kit may still be using a connection. One server lasts through all builds of a test, and
  // its routes stay until they are replaced.
  test::HttpServer server;
  std::unique_ptr<World> world;
  AssignAdIds_Kelpa* holder = nullptr;
  ScriptedAdNetwork* primary = nullptr;
  ScriptedAdNetwork* second = nullptr;
  AdOutcomes* outcomes = nullptr;
};

TEST_F(AdKit, EveryRewardedPathEndsWithOneOutcomeAndItsToast) {
  struct Case {
    const char* name;
    bool showAds;  // the remote flag: the waterfall of both networks
    std::vector<std::string> primarySteps, secondSteps;
    const char* probeAddress;  // "bad" makes the probe fail: not connected
    bool reachable;
    int succeeded, failed;
    const char* toast;  // the one toast shown, if any
  };
  const Case cases[] = {
      {"watched to the reward",
       false,
       {"loaded", "rewarded"},
       {},
       "127.0.0.1",
       true,
       1,
       0,
       nullptr},
      {"closed early", false, {"loaded", "closed early"}, {}, "127.0.0.1", true, 0, 1, nullptr},
      {"no primary video", false, {"failed"}, {}, "127.0.0.1", true, 0, 1, nullptr},
      {"waterfall: the second network's video",
       true,
       {"failed"},
       {"loaded", "rewarded"},
       "127.0.0.1",
       true,
       1,
       0,
       nullptr},
      {"waterfall: the second video closed early",
       true,
       {"failed"},
       {"loaded", "closed early"},
       "127.0.0.1",
       true,
       0,
       1,
       nullptr},
      {"waterfall: no video anywhere",
       true,
       {"failed"},
       {"failed"},
       "127.0.0.1",
       true,
       0,
       1,
       "Sorry,No Video Available"},
      {"slow network, a video already loaded",
       false,
       {"loaded", "rewarded"},
       {},
       "bad",
       true,
       1,
       0,
       nullptr},
      {"slow network, no video",
       false,
       {"failed"},
       {},
       "bad",
       true,
       0,
       1,
       "Sorry, Internet Seems to be slow."},
      {"no network at all",
       false,
       {"loaded"},
       {},
       "127.0.0.1",
       false,
       0,
       1,
       "No, Network Available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The route is set before build(), because the kit asks for the document as it starts and the
    // showAds flag decides whether the second network may be tried.
    server.route("/remote.json", {200, Json{{"showAds", c.showAds}}.dump()});
    build({{"probe", {{"address", c.probeAddress}}}}, [&] {
      script(*primary, AdFormat::Rewarded, c.primarySteps);
      script(*second, AdFormat::Rewarded, c.secondSteps);
      // The script covers one load only. Failing the unscripted loads as well keeps the second
      // network empty however often it is asked again.
      if (c.secondSteps == std::vector<std::string>{"failed"})
        second->unscriptedLoad = Outcome::Failed;
    });
    reachabilityStandIn = [&](const World&) { return c.reachable; };
    // Gives the remote document time to arrive, so that the press below already acts on this
    // case's showAds.
    settle(0.2);
    auto& button = rewardButton();
    button.CallRewardedVideo();
    settle(4.0);
    EXPECT_EQ(outcomes->succeeded, c.succeeded);
    EXPECT_EQ(outcomes->failed, c.failed);
    // Counting every toast, and not just the expected one, also catches a second message shown
    // next to the right one.
    EXPECT_EQ(anyToasts(), c.toast ? 1u : 0u);
    if (c.toast) {
      EXPECT_EQ(toasts(c.toast), 1u);
      auto* shown = world->system<Toasts>();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->text(), c.toast) << "on screen for the grown-up to read";
    }
    reachabilityStandIn = nullptr;
  }
}

// The network reports both a reward and a close for one video, and the two log lines prove that
// both arrived. Only the reward may count. The two loads are the one at start-up and the one after
// the show.
TEST_F(AdKit, AWatchedVideoThatThenClosesIsOneSuccessAndNoFailure) {
  build({}, [&] { script(*primary, AdFormat::Rewarded, {"loaded", "rewarded"}); });
  auto& button = rewardButton();
  button.CallRewardedVideo();
  settle(3.0);
  EXPECT_TRUE(world->log().contains("HandleRewardBasedVideoRewarded event received for 1"));
  EXPECT_TRUE(world->log().contains("HandleRewardBasedVideoClosed event received"));
  EXPECT_EQ(outcomes->succeeded, 1);
  EXPECT_EQ(outcomes->failed, 0) << "the close after a reward is no failure";
  EXPECT_EQ(primary->count("load", AdFormat::Rewarded), 2) << "the next video loads at once";
}

TEST_F(AdKit, TheRewardedPathWithoutReachableNetworkSaysSoInItsToasts) {
  build();
  // Set after build(), so the start-up loads have already been answered and the refusals below
  // come from the network check, not from a missing video.
  reachabilityStandIn = [](const World&) { return false; };
  auto& button = rewardButton();
  auto* watch = WatchRewardedVideoAd_Kelpa::instance.get();
  for (void (WatchRewardedVideoAd_Kelpa::*call)() :
       {&WatchRewardedVideoAd_Kelpa::CallRewardedAd,
        &WatchRewardedVideoAd_Kelpa::CallPrimaryRewarded,
        &WatchRewardedVideoAd_Kelpa::CallRewardedWaterfall}) {
    // These calls go past the button, whose press would otherwise register it as the object to be
    // told of the outcome.
    WatchRewardedVideoAd_Kelpa::callBackObject = button.object().shared_from_this();
    (watch->*call)();
  }
  EXPECT_EQ(toasts("Sorry,No Internet Connection"), 3u);
  EXPECT_EQ(outcomes->failed, 3);
  EXPECT_EQ(primary->count("show", AdFormat::Rewarded), 0);
}

// With showPopup set, the press only opens the popup, and the video starts from the confirm call.
// The sum of both counters is compared because the outcome differs between the two rounds: one
// success for "rewarded", one failure for "closed early".
TEST_F(AdKit, AVideoButtonWithItsPopupClosesThePopupWhateverTheOutcome) {
  for (const char* outcome : {"rewarded", "closed early"}) {
    SCOPED_TRACE(outcome);
    build({}, [&] { script(*primary, AdFormat::Rewarded, {"loaded", outcome}); });
    auto& button = rewardButton();
    SceneObject& popup = world->createObject("Popup", &button.object());
    button.showPopup = true;
    button.confirmationPopup = popup.shared_from_this();
    popup.setActive(false);
    button.CallRewardedVideo();
    EXPECT_TRUE(popup.activeSelf()) << "the popup asks first";
    EXPECT_EQ(primary->count("show", AdFormat::Rewarded), 0);
    WatchRewardedVideoAd_Kelpa::instance->CallRewardedAd();  // the popup's confirm
    settle(3.0);
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_EQ(outcomes->succeeded + outcomes->failed, 1);
  }
}

TEST_F(AdKit, WithAdsSwitchedOffNothingShowsAndAVideoRewardsAtOnce) {
  build();
  // The switch comes after the start-up frames but before the banner's one-second wait is over, so
  // the banner must still be held back when its turn comes.
  world->parentSettings().set({1.0f, 1.0f, false, true, false});
  settle(2.5);  // the banner sequence would have asked by now
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 0);
  // Six changes would otherwise bring interstitials at the second, fourth and sixth.
  for (int change = 0; change < 6; ++change) game::ads_sequence::countRoomChange(*world);
  settle(2.0);
  EXPECT_EQ(primary->count("show", AdFormat::Interstitial), 0);
  auto& button = rewardButton();
  button.CallRewardedVideo();
  // Checked without any settle() in between, so a reward that arrived a frame later would fail
  // here.
  EXPECT_EQ(outcomes->succeeded, 1) << "at once, in the same call";
  EXPECT_EQ(primary->count("show", AdFormat::Rewarded), 0);
  EXPECT_FALSE(world->log().contains("CheckInternetConnectivity_Kelpa:")) << "no probe either";
}

TEST_F(AdKit, LoadsCarryTheChildDirectedTagWhenTheGameIsForFamilies) {
  for (bool family : {true, false}) {
    SCOPED_TRACE(family);
    build({{"ads", {{"IsForFamily", family}}}});
    // lastLoad() gives null for a format that was never asked for, so the check below has to wait
    // until the banner's load has gone out too.
    settle(1.5);  // the banner is asked for a second after the network is ready
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded}) {
      const AdRequest* r = primary->lastLoad(f);
      ASSERT_NE(r, nullptr) << adFormatName(f);
      EXPECT_EQ(r->childDirected, family) << adFormatName(f);
    }
    EXPECT_EQ(primary->lastLoad(AdFormat::Interstitial)->unitId, "house-interstitial");
    EXPECT_EQ(primary->lastLoad(AdFormat::Rewarded)->unitId, "house-rewarded");
    EXPECT_EQ(second->lastLoad(AdFormat::Rewarded)->childDirected, family);
  }
}

// The object registered for interstitials is set once and hears all three closes. Four loads are
// the first one plus one after each of the three shows, and the seventh change checks that an odd
// count brings nothing.
TEST_F(AdKit, RoomChangesBringInterstitialsAtTwoFourAndSixAndTheCloseIsReported) {
  build();
  SceneObject& waiting = world->createObject("Waiting");
  auto& heard = waiting.addComponent<AdOutcomes>();
  InterstitialBasedItemsUnlocking_Kelpa::callBackObjectForInter = waiting.shared_from_this();
  std::vector<int> shownAt;
  for (int change = 1; change <= 7; ++change) {
    const int before = primary->count("show", AdFormat::Interstitial);
    game::ads_sequence::countRoomChange(*world);
    // Each change is given time to finish before the next, so that a show is credited to the
    // change that caused it and the next interstitial is loaded in time.
    settle(2.5);  // the probe, the decision, the close, the next load
    if (primary->count("show", AdFormat::Interstitial) > before) shownAt.push_back(change);
  }
  EXPECT_EQ(shownAt, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(heard.adWatched, 3);
  EXPECT_EQ(holder->interAdsCounter, 4);
  EXPECT_EQ(primary->count("load", AdFormat::Interstitial), 4) << "a new one after each close";
}

TEST_F(AdKit, InterstitialDecisionsFollowTheProbeAndTheRemoteFlag) {
  struct Case {
    const char* name;
    bool showAds;
    const char* probeAddress;
    std::vector<std::string> primaryLoads, secondLoads;
    int primaryShown, secondShown;
  };
  // When the probe fails, only an interstitial already loaded on the primary network is shown. The
  // last case pins this down: the second network has one ready and showAds is on, yet it is not
  // used.
  const Case cases[] = {
      {"connected, primary only", false, "127.0.0.1", {"loaded"}, {}, 1, 0},
      {"connected, primary has none", false, "127.0.0.1", {"failed"}, {}, 0, 0},
      {"waterfall to the second network", true, "127.0.0.1", {"failed"}, {"loaded"}, 0, 1},
      {"waterfall, nothing anywhere", true, "127.0.0.1", {"failed"}, {"failed"}, 0, 0},
      {"not connected, one already loaded", true, "bad", {"loaded"}, {"loaded"}, 1, 0},
      {"not connected, none loaded", true, "bad", {"failed"}, {"loaded"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route("/remote.json", {200, Json{{"showAds", c.showAds}}.dump()});
    build({{"probe", {{"address", c.probeAddress}}}}, [&] {
      script(*primary, AdFormat::Interstitial, c.primaryLoads);
      script(*second, AdFormat::Interstitial, c.secondLoads);
      primary->script(AdFormat::Interstitial, Outcome::Failed);  // the reload after a miss
    });
    settle(0.3);
    holder->CallInterstitialAd(Adspref::JustStatic);
    settle(3.0);
    EXPECT_EQ(primary->count("show", AdFormat::Interstitial) > 0 ? 1 : 0, c.primaryShown);
    EXPECT_EQ(second->count("show", AdFormat::Interstitial), c.secondShown);
    if (c.primaryShown == 0) {
      // One load is the failed one from start-up and the second is the reload that the miss sets
      // off.
      EXPECT_GE(primary->count("load", AdFormat::Interstitial), 2) << "a miss loads a new one";
    }
  }
}

TEST_F(AdKit, TheFirstPanelInterstitialOfARunIsSkippedWhenAsked) {
  build({{"ads", {{"wantToSkipFirstAd", true}}}});
  SceneObject& panel = world->createObject("Panel");
  // The panel is made inactive before the component is added, so the activation two lines on is
  // its first opening.
  panel.setActive(false);
  panel.addComponent<AdsCaller_Kelpa>();
  panel.setActive(true);
  settle(2.5);
  EXPECT_EQ(primary->count("show", AdFormat::Interstitial), 0);
  // The skipped opening still counts: the counter stands at 1 without a show, and the second
  // opening takes it to 2 and brings the interstitial.
  EXPECT_EQ(AssignAdIds_Kelpa::adsCounter, 1);
  panel.setActive(false);
  panel.setActive(true);
  settle(2.5);
  EXPECT_EQ(primary->count("show", AdFormat::Interstitial), 1);
  EXPECT_EQ(AssignAdIds_Kelpa::adsCounter, 2);
}

// A bad address has to be answered with false and not met with silence. `heard` starts as false,
// so the call count is what tells a negative answer from none at all.
TEST_F(AdKit, TheProbeAnswersForAReachableHostAndNotForAFailedOne) {
  build();
  auto* probe = CheckInternetConnectivity_Kelpa::_instance.get();
  ASSERT_NE(probe, nullptr);
  struct Case {
    std::string address;
    bool connected;
  };
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"not an address", false}}) {
    SCOPED_TRACE(c.address);
    int calls = 0;
    bool heard = false;
    probe->CheckPing(c.address, [&](bool connected, CheckInternetConnectivity_Kelpa&) {
      ++calls;
      heard = connected;
    });
    runUntil([&] { return calls > 0; }, 5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, c.connected);
  }
  // A second request while one runs is dropped without an answer.
  int answers = 0;
  auto count = [&](bool, CheckInternetConnectivity_Kelpa&) { ++answers; };
  EXPECT_TRUE(probe->CheckInternetConnection(count));
  EXPECT_FALSE(probe->CheckInternetConnection(count));
  runUntil([&] { return !probe->busy; }, 5.0);
  // The extra half second gives a wrongly kept second request the chance to answer, which the
  // count below would reveal.
  settle(0.5);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(probe->busy);
  EXPECT_EQ(probe->tempTime, 0.0f);
}

TEST_F(AdKit, TheSecondNetworksTextEventsReachTheWaitingObjects) {
  build();
  auto& button = rewardButton();
  WatchRewardedVideoAd_Kelpa::callBackObject = button.object().shared_from_this();
  SceneObject& waiting = world->createObject("Waiting");
  auto& heard = waiting.addComponent<AdOutcomes>();
  InterstitialBasedItemsUnlocking_Kelpa::callBackObjectForInter = waiting.shared_from_this();
  auto* receiver = world->findObjectOfType<SecondaryAdsStartup_Kelpa>();
  struct Case {
    const char* ev;
    int succeeded, failed, adWatched, rewardedLoads, interstitialLoads;
  };
  // The text has to match as a whole: "LOADFAILED" reports a failure and loads again, while "VIDEO
  // LOADFAILED 3" reports a failure and loads nothing. A reward also loads the next video, and a
  // closed interstitial loads the next interstitial.
  const Case cases[] = {
      {"REWARDAPPROVEDINFO", 1, 0, 0, 1, 0}, {"VIDEOSTOPPED", 0, 1, 0, 0, 0},
      {"LOADFAILED", 0, 1, 0, 1, 0},         {"VIDEO LOADFAILED 3", 0, 1, 0, 0, 0},
      {"HIDDENINTER", 0, 0, 1, 0, 1},        {"VIDEOLOADED", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ev);
    // The cases share one world and its counters keep growing, so each case is judged by the
    // difference from these starting values.
    const int s0 = outcomes->succeeded, f0 = outcomes->failed, a0 = heard.adWatched;
    const int r0 = second->count("load", AdFormat::Rewarded);
    const int i0 = second->count("load", AdFormat::Interstitial);
    WatchRewardedVideoAd_Kelpa::callBackObject = button.object().shared_from_this();
    // The event is handled within the call, so the counts can be compared without letting frames
    // pass.
    receiver->OnSecondaryAdEvent(c.ev);
    EXPECT_EQ(outcomes->succeeded - s0, c.succeeded);
    EXPECT_EQ(outcomes->failed - f0, c.failed);
    EXPECT_EQ(heard.adWatched - a0, c.adWatched);
    EXPECT_EQ(second->count("load", AdFormat::Rewarded) - r0, c.rewardedLoads);
    EXPECT_EQ(second->count("load", AdFormat::Interstitial) - i0, c.interstitialLoads);
  }
}

// At 0.5 s the banner has not been asked for, and at 2.5 s it has been, once. Hiding and showing
// work on that same banner, so the load count is still 1 at the end.
TEST_F(AdKit, TheBannerIsAskedForOnceAndHidesWhenAParentSwitchesAdsOff) {
  build({{"ads", {{"bannerType", "Simple_Banner"}}}});
  settle(0.5);
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 0) << "a second after the network is ready";
  settle(2.0);
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 1);
  EXPECT_TRUE(primary->bannerShowing());
  ASSERT_NE(holder->bannerView, nullptr);
  holder->HideBanner();
  EXPECT_FALSE(primary->bannerShowing());
  holder->ShowBanner();
  EXPECT_TRUE(primary->bannerShowing());
  world->parentSettings().set({1.0f, 1.0f, false, true, false});
  // One frame is enough for the kit to notice the changed parent setting and hide the banner.
  world->step(1.0f / 60.0f);
  EXPECT_FALSE(primary->bannerShowing());
  holder->ShowBanner();
  EXPECT_FALSE(primary->bannerShowing()) << "not while ads are off";
  settle(2.0);
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 1);
}

// ---- The developer panels ----

TEST_F(AdKit, TheDeveloperPanelsShowEachAdOnItsOwnNetworkAndNothingWhenNoneIsLoaded) {
  using Op = void (game::test::*)();
  struct Case {
    const char* name;
    Op op;
    bool onPrimary;
    AdFormat format;
  };
  const Case cases[] = {
      {"primary interstitial", &game::test::ShowPrimaryInterstitial, true, AdFormat::Interstitial},
      {"primary video", &game::test::ShowPrimaryRewardedVideo, true, AdFormat::Rewarded},
      {"second interstitial", &game::test::ShowSecondInterstitial, false, AdFormat::Interstitial},
      {"second video", &game::test::ShowSecondRewardedVideo, false, AdFormat::Rewarded},
  };
  for (bool loaded : {true, false}) {
    build({}, [&] {
      if (loaded) return;
      // Nothing is scripted in this test, so these two lines make every load fail, including the
      // first ones at start-up.
      primary->unscriptedLoad = Outcome::Failed;
      second->unscriptedLoad = Outcome::Failed;
    });
    auto& panel = world->createObject("TestPanel").addComponent<game::test>();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (loaded ? ", loaded" : ", none loaded"));
      const auto shows = [&](ScriptedAdNetwork* n, AdFormat f) { return n->count("show", f); };
      ScriptedAdNetwork* asked = c.onPrimary ? primary : second;
      ScriptedAdNetwork* other = c.onPrimary ? second : primary;
      const int before = shows(asked, c.format), otherBefore = shows(other, c.format);
      // Three counts are watched for each press: the kind asked for must go up by one when loaded,
      // while the other network's count and the other kind on the same network must not move.
      const AdFormat otherFormat =
          c.format == AdFormat::Rewarded ? AdFormat::Interstitial : AdFormat::Rewarded;
      const int otherFormatBefore = shows(asked, otherFormat);
      std::invoke(c.op, panel);
      settle(1.0);  // the show ends and the next one loads
      EXPECT_EQ(shows(asked, c.format) - before, loaded ? 1 : 0);
      EXPECT_EQ(shows(other, c.format), otherBefore) << "only the network asked";
      EXPECT_EQ(shows(asked, otherFormat), otherFormatBefore) << "only the kind asked";
    }
  }
  EXPECT_EQ(world->log().count("CheckInternetConnectivity_Kelpa:"), 0u) << "no probe on the way";
}

TEST_F(AdKit, TheDeveloperAdCallsReachThePrimaryNetwork) {
  build();
  SceneObject& o = world->createObject("TestAdCallsPanel");
  auto& calls = o.addComponent<TestAdCalls>();
  calls.ShowBanner();
  // Here the load goes out in the call itself, without the one-second wait of the start-up banner.
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 1);
  EXPECT_TRUE(primary->bannerShowing());
  EXPECT_EQ(toasts("Calling banner "), 1u);
  // Both go through the holder's caller and the probe, as a panel's interstitial does.
  calls.InterStitial();
  settle(2.5);
  EXPECT_EQ(primary->count("show", AdFormat::Interstitial), 1);
  calls.VideoAd();
  settle(2.5);
  // VideoAd() also ends in an interstitial: their count rises to 2 while no rewarded video is
  // shown.
  EXPECT_EQ(primary->count("show", AdFormat::Interstitial), 2);
  EXPECT_EQ(primary->count("show", AdFormat::Rewarded), 0);
}

// ---- Start-up: the retention event and the remote update ----

TEST_F(AdKit, TheRetentionEventCountsTheDaysSinceTheFirstStart) {
  // Returns the parameters of the last matching event, or a null Json when there was none, which
  // the is_object() check below tells apart.
  auto retention = [&] {
    Json found;
    for (const auto& e : world->analytics().events())
      if (e["event"] == "Self Retention") found = e["params"];
    return found;
  };
  build();
  const std::string first = world->store().getString("StartDate");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(retention(), (Json{{"AssignAdIds", "0"}}));

  // Later starts: the first date stays, the days count from it.
  struct Case {
    std::string stored;
    const char* days;
  };
  // The stored text is a count of seconds, so earlier starts are made by subtracting: 3 * 86400 is
  // three days, and 36 * 3600 = 129600 is one and a half.
  const std::int64_t now = std::stoll(first);
  for (const Case& c : {Case{std::to_string(now - 3 * 86400), "3"},
                        Case{std::to_string(now - 36 * 3600), "1"}, Case{"yesterday", "0"}}) {
    SCOPED_TRACE(c.stored);
    build({}, {}, [&] { world->store().setString("StartDate", c.stored); });
    const Json p = retention();
    ASSERT_TRUE(p.is_object());
    const std::string days = p["AssignAdIds"].get<std::string>();
    // Only the beginning is compared, because a start that was 36 hours ago is not a whole number
    // of days and digits may follow the "1".
    EXPECT_EQ(days.substr(0, std::string(c.days).size()), c.days) << days;
    // A stored date that cannot be read is logged and replaced, and the count starts again from 0;
    // a readable one must never be overwritten.
    if (c.stored == "yesterday") {
      EXPECT_TRUE(world->log().contains("\"StartDate\" holds 'yesterday'"));
      EXPECT_NE(world->store().getString("StartDate"), "yesterday");
    } else {
      EXPECT_EQ(world->store().getString("StartDate"), c.stored);
    }
  }
}

TEST_F(AdKit, TheRemoteUpdateWritesEveryKeyOnlyForANewerDocument) {
  struct Case {
    const char* name;
    test::HttpServer::Reply reply;
    bool updated;
    const char* logged;
  };
  const Json good = {{"updateCounter", 5},       {"show_banner", 0}, {"banner_type", 1},
                     {"norvBanner", "banner-2"}, {"Show_Kelpa", 1},  {"pause_ads_sequence", 7},
                     {"PeltoID", "second-key-2"}};
  const Case cases[] = {
      {"newer", {200, good.dump()}, true, "ad settings updated to remote version 5"},
      {"not newer", {200, Json{{"updateCounter", 2}, {"norvBanner", "x"}}.dump()}, false, nullptr},
      {"not JSON", {200, "{ nope"}, false, "not valid JSON"},
      {"not an object", {200, "[5]"}, false, "expected a JSON object"},
      {"missing", {404, "gone"}, false, "HTTP 404"},
      {"slow past the time-out",
       {200, good.dump(), "application/json", "", 2500},
       false,
       "no answer within 0.5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.route("/remote.json", c.reply);
    // Version 2 is stored before the kit exists. The document with version 5 is therefore newer,
    // and the one that also says 2 is not and must change nothing.
    build({}, {}, [&] { world->store().setInt("updateCounter", 2); });
    // The update runs 3 seconds after start-up, once the document has come or failed.
    auto* remote = AssignAdIds_Kelpa::remoteConfig();
    // Both conditions are needed. Game time reaches 3.5 s after about 210 frames, which is only
    // some 0.42 s of sleeping, so a slow reply may still be open by then. The limit of 3000 frames
    // keeps a request that never settles from hanging the test.
    for (int i = 0; i < 3000 && (world->time().time < 3.5 || !remote->settled()); ++i) {
      world->step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    settle(0.2);
    auto& store = world->store();
    if (c.updated) {
      EXPECT_EQ(store.getInt("updateCounter"), 5);
      // The fallback of -1 tells a stored 0 from a key that was never written.
      EXPECT_EQ(store.getInt("show_banner", -1), 0);
      EXPECT_EQ(store.getInt("banner_type", -1), 1);
      EXPECT_EQ(store.getString("norvBanner"), "banner-2");
      EXPECT_EQ(store.getInt("pause_ads_sequence", -1), 7);
      EXPECT_EQ(store.getString("PeltoID"), "second-key-2");
      // Keys the document leaves out get the field's own value.
      EXPECT_EQ(store.getString("norvInterstial"), "house-interstitial");
      EXPECT_EQ(store.getInt("menu_ads_sequence", -1), 0);
      EXPECT_EQ(store.getString("tarrowId", "unset"), "");
      EXPECT_TRUE(holder->Kelpa_Promotion);
    } else {
      EXPECT_EQ(store.getInt("updateCounter"), 2);
      // Two of the documents carry a norvBanner that must not be applied, so the missing key shows
      // that a refused document is not written in part.
      EXPECT_FALSE(store.hasKey("norvBanner"));
      EXPECT_FALSE(holder->Kelpa_Promotion);
    }
    if (c.logged) {
      EXPECT_TRUE(world->log().contains(c.logged)) << c.logged;
    }
  }
}

TEST_F(AdKit, ARemoteValueThatCannotBeMeantIsNotStored) {
  // Each entry but the version is wrong in its own way: a number outside the accepted values, text
  // for a number, an empty id, and a number for an id. The document is still accepted, and only
  // the bad values give way to the fields' own.
  server.route("/remote.json", {200, Json{{"updateCounter", 1},
                                          {"show_banner", 7},
                                          {"banner_type", "big"},
                                          {"norvBanner", ""},
                                          {"norvRewarded", 42}}
                                         .dump()});
  build();
  // Well past the 3 seconds after start-up at which the update runs.
  settle(4.5);
  auto& store = world->store();
  EXPECT_EQ(store.getInt("updateCounter"), 1);
  EXPECT_EQ(store.getInt("show_banner", -1), 1) << "the field's value in its place";
  EXPECT_EQ(store.getInt("banner_type", -1), 1);
  EXPECT_EQ(store.getString("norvBanner"), "house-banner");
  EXPECT_EQ(store.getString("norvRewarded"), "house-rewarded");
  for (const char* key : {"show_banner", "banner_type", "norvBanner", "norvRewarded"})
    EXPECT_TRUE(world->log().contains(std::string("\"") + key + "\"")) << key;
}

TEST_F(AdKit, StoredAdSettingsTakeEffectAtTheNextStart) {
  // What an earlier run's update stored is read when the holder starts.
  build({}, {}, [&] {
    auto& store = world->store();
    store.setString("norvBanner", "banner-9");
    store.setInt("show_banner", 0);
    store.setInt("banner_type", 1);
    store.setString("PeltoID", "key-9");
  });
  EXPECT_EQ(holder->norvBanner, "banner-9");
  // The stored numbers map onto the enums: 0 is hideBanner and 1 is Simple_Banner.
  EXPECT_EQ(holder->showBanner, ShowBannerEnum::hideBanner);
  EXPECT_EQ(holder->bannerType, BannerType::Simple_Banner);
  EXPECT_EQ(AssignAdIds_Kelpa::_peltoid, "key-9");
  EXPECT_EQ(second->sdkKey(), "key-9");
  EXPECT_EQ(holder->rates_us, "https://sunnyhospital.org/apps?id=org.sunnyhospital.SunnyHospital");
  settle(2.5);
  EXPECT_EQ(primary->count("load", AdFormat::Banner), 0) << "the stored mode hides the banner";
}

}  // namespace
