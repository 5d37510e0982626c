/*
 * Plays house ads in a real World and checks both what appears on screen and which notices the
 * listener hears. An ad is loaded, becomes ready only after some updates, is then shown and
 * finally closed, by the child or by itself. World and network advance together in steps of 1/60
 * second, so the tests let time pass through run() and then read the panels. The last test uses a
 * content folder without settings, where loads fail with a message.
 */
#include "engine/services/house_ad_network.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "test_support.h"

namespace engine {
namespace {

// The game's own network on the game's own content: what a child sees of each ad.
class HouseAds : public ::testing::Test {
 protected:
  // Each notice is kept as "format event", for example "interstitial loaded", so a test can
  // compare the whole sequence, order included.
  HouseAds() {
    network.setListener([this](const AdNotice& n) {
      heard.push_back(std::string(adFormatName(n.format)) + " " + adEventName(n.event));
    });
    network.initialise([] {});
  }
  // The world and the network each need their own tick. run(0.1) makes six steps and run(1.0)
  // sixty.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      world.step(1.0f / 60.0f);
      network.update(1.0f / 60.0f);
    }
  }
  // Call this only while a rewarded panel is open, since the panel is used without a null check.
  std::string countdown() const {
    auto* panel = network.rewardedPanel()->getComponent<HouseAdPanel>();
    return panel->countdownText->getComponent<Text>()->text;
  }

  World world;
  // The network is built on the world, so it must be declared after it; members are also destroyed
  // in reverse order, which lets the network go first.
  HouseAdNetwork network{world};
  std::vector<std::string> heard;
};

TEST_F(HouseAds, AnInterstitialShowsARoomUntilItsCloseButton) {
  network.loadInterstitial({"house-interstitial", true});
  EXPECT_FALSE(network.interstitialLoaded());
  run(1.0);
  ASSERT_TRUE(network.interstitialLoaded());
  network.showInterstitial();
  SceneObject* panel = network.interstitialPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(world.isKeptAcrossRooms(*panel)) << "a room change does not take it away";
  // The path is copied because this panel will be gone when the second ad's picture is compared
  // with it.
  const std::string first =
      panel->getComponent<HouseAdPanel>()->picture->getComponent<Image>()->sprite.source;
  EXPECT_NE(first.find("background.svg"), std::string::npos);
  run(5.0);
  EXPECT_NE(network.interstitialPanel(), nullptr) << "it waits for the child";
  panel->getComponent<HouseAdPanel>()->Close();
  run(0.1);
  EXPECT_EQ(network.interstitialPanel(), nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"interstitial loaded", "interstitial opened",
                                             "interstitial closed"}));
  // The next one shows another room.
  network.loadInterstitial({"house-interstitial", true});
  run(1.0);
  network.showInterstitial();
  EXPECT_NE(network.interstitialPanel()
                ->getComponent<HouseAdPanel>()
                ->picture->getComponent<Image>()
                ->sprite.source,
            first);
}

TEST_F(HouseAds, ARewardedVideoCountsDownToItsRewardOrIsClosedWithout) {
  // Both rounds use the same network, so the second also shows that an early close does not block
  // the next load.
  for (bool closeEarly : {false, true}) {
    SCOPED_TRACE(closeEarly ? "closed early" : "watched");
    heard.clear();
    network.loadRewarded({"house-rewarded", true});
    run(1.0);
    ASSERT_TRUE(network.rewardedLoaded());
    network.showRewarded();
    ASSERT_NE(network.rewardedPanel(), nullptr);
    run(0.1);
    // The number shown is the time left, rounded up: after 0.1 seconds 4.9 remain and it reads 5,
    // after 2.1 seconds 2.9 remain and it reads 3.
    EXPECT_EQ(countdown(), "5");
    run(2.0);
    EXPECT_EQ(countdown(), "3");
    if (closeEarly) {
      network.rewardedPanel()->getComponent<HouseAdPanel>()->Close();
      run(0.1);
      EXPECT_EQ(heard,
                (std::vector<std::string>{"rewarded video loaded", "rewarded video opened",
                                          "rewarded video started", "rewarded video closed"}));
    } else {
      // This brings the total to 6.1 seconds, past the end of the countdown, so the reward and the
      // closing have both happened.
      run(4.0);
      EXPECT_EQ(network.rewardedPanel(), nullptr) << "it closes by itself after the reward";
      EXPECT_EQ(heard,
                (std::vector<std::string>{"rewarded video loaded", "rewarded video opened",
                                          "rewarded video started", "rewarded video rewarded",
                                          "rewarded video closed"}));
    }
  }
}

TEST_F(HouseAds, TheBannerStripSitsWhereAndAsWideAsAsked) {
  struct Case {
    BannerSize size;
    BannerPlace place;
    float width, x, y;
  };
  // Positions are those of the strip's centre, measured from the middle of a 1920 wide screen. The
  // standard strip at x = 660 with half its width, 300, ends at 960, the right edge. Negative y is
  // the lower half.
  for (const Case& c : {Case{BannerSize::Standard, BannerPlace::BottomRight, 600, 660, -480},
                        Case{BannerSize::FullWidth, BannerPlace::Top, 1920, 0, 480}}) {
    heard.clear();
    network.loadBanner({"house-banner", true}, c.size, c.place);
    EXPECT_FALSE(network.bannerShowing()) << "not before it has loaded";
    run(1.0);
    // No show call is made: a banner appears once it has loaded.
    EXPECT_TRUE(network.bannerShowing());
    SceneObject* strip = network.bannerPanel()->getComponent<HouseAdPanel>()->picture.get();
    EXPECT_EQ(strip->rect.size.x, c.width);
    EXPECT_EQ(strip->transform.localPosition.x, c.x);
    EXPECT_EQ(strip->transform.localPosition.y, c.y);
    // Hiding takes effect at once, whereas the panel's removal after destroyBanner is checked a
    // few frames later.
    network.hideBanner();
    EXPECT_FALSE(network.bannerShowing());
    network.destroyBanner();
    run(0.1);
    EXPECT_EQ(network.bannerPanel(), nullptr);
  }
}

TEST(HouseAdsUnset, WithoutItsPrefabsEveryLoadFailsAndSaysWhy) {
  test::TempContent empty;  // a content folder without settings
  World world(empty.options());
  HouseAdNetwork network(world);
  std::vector<std::string> why;
  network.setListener([&](const AdNotice& n) {
    if (n.event == AdEvent::FailedToLoad) why.push_back(n.message);
  });
  network.loadInterstitial({});
  network.loadRewarded({});
  // Sixty updates give the loads the same second that is enough for them to succeed in the other
  // tests.
  for (int i = 0; i < 60; ++i) network.update(1.0f / 60.0f);
  EXPECT_FALSE(network.interstitialLoaded() || network.rewardedLoaded());
  EXPECT_EQ(why, (std::vector<std::string>{"no house ad is set for the interstitial",
                                           "no house ad is set for the rewarded video"}));
}

}  // namespace
}  // namespace engine
