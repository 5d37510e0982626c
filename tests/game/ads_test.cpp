/*
 * Checks the ad kit's front in a world with no network: the room-change counter that decides when
 * an interstitial is requested, the banner operations under both banner modes, and the analytics
 * events for levels. The fixture instantiates the ad kit prefab before each test body, then takes
 * the holder from its static instance and the counter from the world. Results are read from the
 * world's log, its analytics events and a fake banner view that writes its calls into a vector
 * owned by the test. The last test builds a bare world instead and needs the static instance to be
 * null when it starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/ad_kit.h"
#include "game/services/ads_sequence.h"

using namespace engine;
using game::AssignAdIds_Kelpa;
using game::ShowBannerEnum;

namespace {

constexpr const char* kRequestLine = "AdsCaller_Kelpa: interstitial request 4";

// The ad kit front as the rooms find it: the holder with its caller and the room-change counter.
class AdFront : public ::testing::Test {
 protected:
  void SetUp() override {
    // No network: a request is counted and logged, and no probe runs.
    game::reachabilityStandIn = [](const World&) { return false; };
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use holder and
    // counter without null checks. TearDown still runs after such a failure.
    ASSERT_NE(world.rooms().instantiatePrefab("shell/ad_kit.json"), nullptr);
    holder = AssignAdIds_Kelpa::instance.get();
    ASSERT_NE(holder, nullptr);
    counter = world.find("ad_sequence")->getComponent<game::ads_sequence>();
    ASSERT_NE(counter, nullptr);
  }
  void TearDown() override { game::reachabilityStandIn = nullptr; }
  World world;
  AssignAdIds_Kelpa* holder = nullptr;
  game::ads_sequence* counter = nullptr;
};

// The rows form one sequence on one counter, so their order matters and none can run alone. The
// sixth change restarts the count, which is why the seventh behaves like the first.
TEST_F(AdFront, RoomChangesOneToSevenAskForInterstitialsAtTwoFourAndSix) {
  struct Case {
    int change;
    const char* extraLine;  // besides "ads counter ka number hai N"
    bool request;
    int counterAfter;
  };
  const Case cases[] = {
      {1, nullptr, false, 1}, {2, "static ad 1oosri bar 2", true, 2},
      {3, nullptr, false, 3}, {4, "static ad 2oosri bar 4", true, 4},
      {5, nullptr, false, 5}, {6, "video ad chlla 6", true, 0},
      {7, nullptr, false, 1},
  };
  for (const Case& c : cases) {
    // Remembers where the log ended, so lines from earlier rows are neither counted nor compared.
    const std::size_t from = world.log().lines().size();
    counter->checking_counter();
    const auto& lines = world.log().lines();
    // Change 2 gives 1 + 1 + 1 = 3 new lines: the counter line, the extra line and the request.
    // Change 3 gives only the counter line.
    const std::size_t expected = 1 + (c.extraLine ? 1 : 0) + (c.request ? 1 : 0);
    // This is fatal because the checks below index into the new lines and would read past the end
    // if one were missing.
    ASSERT_EQ(lines.size() - from, expected) << "change " << c.change;
    // The sixth change still prints 6 although it leaves the counter at 0, so the line is logged
    // before the restart; the seventh then prints 1.
    const int shown = c.change == 7 ? 1 : c.change;
    EXPECT_EQ(lines[from].text, "ads counter ka number hai " + std::to_string(shown));
    if (c.extraLine) {
      EXPECT_EQ(lines[from + 1].text, c.extraLine) << "change " << c.change;
    }
    EXPECT_EQ(world.log().count(kRequestLine, from), c.request ? 1u : 0u) << "change " << c.change;
    EXPECT_EQ(counter->ads_counter, c.counterAfter) << "change " << c.change;
  }
}

TEST_F(AdFront, RoomChangesAreCountedOnTheKeptCounter) {
  // Both rooms hold the kit; the second copy gives way, so the count goes on across rooms.
  ASSERT_TRUE(world.rooms().openNow(0));
  // The static call is given only the world and finds the counter itself. The 2 read below proves
  // that the calls from both rooms reached the counter the fixture found first.
  game::ads_sequence::countRoomChange(world);
  ASSERT_TRUE(world.rooms().openNow(1));
  world.step(1.0f / 60.0f);
  game::ads_sequence::countRoomChange(world);
  EXPECT_EQ(counter->ads_counter, 2);
  int holders = 0;
  world.forEachActive([&](SceneObject& o) {
    holders += o.getComponent<AssignAdIds_Kelpa>() ? 1 : 0;
    return true;
  });
  EXPECT_EQ(holders, 1);
  EXPECT_EQ(AssignAdIds_Kelpa::instance.get(), holder);
}

// Records what the holder asks of the banner view.
class FakeBanner : public game::BannerView {
 public:
  // The view only borrows the vector, so the vector has to live as long as calls may reach the
  // view.
  explicit FakeBanner(std::vector<std::string>& calls) : calls_(calls) {}
  void show() override { calls_.push_back("show"); }
  void hide() override { calls_.push_back("hide"); }
  void destroy() override { calls_.push_back("destroy"); }

 private:
  std::vector<std::string>& calls_;
};

// Each row runs its operation twice: first with no view, when only a network request may happen,
// then with a view in place, when only that view may be asked.
TEST_F(AdFront, BannerOperationsFollowTheModeTable) {
  using Op = void (AssignAdIds_Kelpa::*)();
  struct Case {
    const char* name;
    Op op;
    ShowBannerEnum mode;
    const char* withView;  // what the view is asked
    const char* noView;    // what the primary network is asked ("" nothing)
  };
  const auto show = ShowBannerEnum::showBanner;
  const auto hide = ShowBannerEnum::hideBanner;
  // The mode matters most once a view exists: ShowBanner in hide mode destroys it, yet with no
  // view it still creates a shown one. RequestBanner in hide mode does nothing in either case.
  const Case cases[] = {
      {"ShowBanner", &AssignAdIds_Kelpa::ShowBanner, show, "show", "create shown"},
      {"ShowBanner", &AssignAdIds_Kelpa::ShowBanner, hide, "destroy", "create shown"},
      {"HideBanner", &AssignAdIds_Kelpa::HideBanner, show, "hide", ""},
      {"HideBanner", &AssignAdIds_Kelpa::HideBanner, hide, "destroy", ""},
      {"DestoryBanner", &AssignAdIds_Kelpa::DestoryBanner, show, "destroy", ""},
      {"DestoryBanner", &AssignAdIds_Kelpa::DestoryBanner, hide, "destroy", ""},
      {"RequestBanner", &AssignAdIds_Kelpa::RequestBanner, show, "show", "create"},
      {"RequestBanner", &AssignAdIds_Kelpa::RequestBanner, hide, "", ""},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.name) + (c.mode == show ? " / showBanner" : " / hide");
    std::vector<std::string> calls;
    std::vector<std::string> requests;
    holder->showBanner = c.mode;
    // The flag tells the two creating operations apart: ShowBanner asks for a banner that is shown
    // at once, RequestBanner for one that is not.
    holder->primaryBannerRequest = [&](bool shown) {
      requests.push_back(shown ? "create shown" : "create");
      return std::make_shared<FakeBanner>(calls);
    };

    // Drops the view left by the previous row, which would otherwise hide the path without a view.
    holder->bannerView.reset();
    std::invoke(c.op, *holder);
    EXPECT_EQ(requests.empty() ? std::string() : requests.front(), c.noView) << label;
    // A new view gets no separate show call; whether it appears is settled by the flag of the
    // request.
    EXPECT_TRUE(calls.empty()) << label;

    holder->bannerView = std::make_shared<FakeBanner>(calls);
    requests.clear();
    std::invoke(c.op, *holder);
    EXPECT_EQ(calls.empty() ? std::string() : calls.front(), c.withView) << label;
    EXPECT_TRUE(requests.empty()) << label << ": a view exists, nothing new is made";
  }
}

TEST_F(AdFront, WithoutAnAdNetworkBannerOperationsDoNothing) {
  for (auto mode : {ShowBannerEnum::showBanner, ShowBannerEnum::hideBanner}) {
    holder->showBanner = mode;
    holder->ShowBanner();
    holder->RequestBanner();
    holder->HideBanner();
    holder->DestoryBanner();
    EXPECT_EQ(holder->bannerView, nullptr);
  }
  EXPECT_FALSE(world.log().contains("HideBanner:")) << "no failure was logged";
}

// Destroying leaves bannerView set, so later calls still find a view and ask it to show instead of
// requesting another. The first ShowBanner leaves no entry in calls because it creates the banner
// already shown.
TEST_F(AdFront, ADestroyedBannerStaysAndNoNewOneIsMade) {
  std::vector<std::string> calls;
  int made = 0;
  holder->primaryBannerRequest = [&](bool) {
    ++made;
    return std::make_shared<FakeBanner>(calls);
  };
  holder->ShowBanner();
  ASSERT_EQ(made, 1);
  holder->showBanner = ShowBannerEnum::hideBanner;
  holder->HideBanner();
  holder->showBanner = ShowBannerEnum::showBanner;
  holder->ShowBanner();
  holder->RequestBanner();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "show", "show"}));
}

// The event is named after the level itself, and what happened to it shows only in the parameters.
TEST_F(AdFront, LevelEventsCarryTheirParameters) {
  struct Case {
    std::function<void()> call;
    nlohmann::json params;
  };
  const Case cases[] = {
      {[&] { holder->LevelStart("Reception Room Start"); },
       {{"Level Name", "Reception Room Start"}}},
      {[&] { holder->LevelStart("Reception Room Start", "3"); },
       {{"Level Name", "Reception Room Start"}, {"Level Number", "3"}}},
      {[&] { holder->LevelComplete("Reception Room Start", 12.5f); },
       {{"Level Name", "Reception Room Start"}, {"Level Time", 12.5}}},
      {[&] { holder->LevelFail("Reception Room Start", "quit", "2"); },
       {{"Level Name", "Reception Room Start"}, {"Level Number", "2"}, {"Reason", "quit"}}},
  };
  for (const Case& c : cases) {
    c.call();
    const auto& e = world.analytics().events().back();
    EXPECT_EQ(e["event"], "Reception Room Start");
    // The comparison includes JSON types, so the level number must stay text. The time 12.5 has an
    // exact float form and therefore equals the double in the table.
    EXPECT_EQ(e["params"], c.params);
  }
  holder->SendAnalytics("share", "settings", 2);
  EXPECT_EQ(world.analytics().events().back()["params"], (nlohmann::json{{"settings", 2}}));
  holder->ReportMetricsEvent("panel open");
  EXPECT_EQ(world.analytics().events().back()["event"], "panel open");
  EXPECT_TRUE(world.analytics().events().back()["params"].empty());
}

TEST(AdFrontAbsent, ShellCallsDoNothingAndTheModeReadsShowBanner) {
  World world;
  // Without the fixture no prefab is loaded, so the static calls below run with no holder and no
  // counter.
  ASSERT_EQ(AssignAdIds_Kelpa::instance.get(), nullptr);
  AssignAdIds_Kelpa::hideBannerIfAny();
  game::ads_sequence::countRoomChange(world);
  EXPECT_EQ(AssignAdIds_Kelpa::bannerMode(), ShowBannerEnum::showBanner);
  EXPECT_FALSE(world.log().contains("ads counter"));
}

}  // namespace
