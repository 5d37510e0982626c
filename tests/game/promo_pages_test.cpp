// The native ad panel and the more-apps page against a feed served on 127.0.0.1.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/animated_image.h"
#include "engine/render/graphics.h"
#include "engine/services/settings.h"
#include "engine/services/url_opener.h"
#include "engine/ui/parental_gate.h"
#include "engine/ui/ui.h"
#include "game/services/ItemLoader.h"
#include "game/services/MoreAppsHandler.h"
#include "game/services/MoreAppsScrollController.h"
#include "game/services/NativeAdsHandler.h"
#include "promo_fixture.h"
#include "test_support.h"

namespace game::Mervane {
namespace {

namespace fs = std::filesystem;
using MoreAppsPage::ItemLoader;
using MoreAppsPage::MoreAppsHandler;
using MoreAppsPage::MoreAppsScrollController;
using nlohmann::json;
using SelfCrossPromo::NativeAdsHandler;

// Runs the native ad panel and the more-apps page on one feed. A test calls startNativeAds or
// startMoreApps, which build a new world over the same data folder, so a second call in a test
// acts as the next run with the first one's cache.
class PromoPagesTest : public PromoFixture {
 public:
  PromoPagesTest() {
    server.route("/zoo.gif", {200, shipped("zoo.gif"), "image/gif"});
    server.route("/farm.png", {200, shipped("farm.png"), "image/png"});
    server.route("/feed.json", {200, good(1)});
    useFeed(server.url("/feed.json"));
  }
  // The game's own app stands in the middle on purpose: leaving it out moves the farm from place 2
  // in the feed to place 1 among the items, which the cached picture names follow.
  std::string good(int version) {
    return feed(version, {app("org.example.Zoo", server.url("/zoo.gif")),
                          app("org.example.Self", server.url("/farm.png")),
                          app("org.example.Farm", server.url("/farm.png"))});
  }
  // Both readers get the same address, and packageId makes org.example.Self the running app. Call
  // it before a run is started, since the file is written for the next world.
  void useFeed(const std::string& url) {
    writeSettings(
        {{"nativeAdsLink", url}, {"packageId", "org.example.Self"}, {"TestingInEditor", true}},
        {{"timeoutSeconds", 1.0}, {"moreAppsLink", url}});
  }
  // A new run of the game: a canvas with a picture and a button.
  void newRun(bool adsOff = false) {
    newWorld(adsOff);
    // These flags are static and outlive the world, so without the reset a second run in one test
    // would start with the first run's flags.
    NativeAdsHandler::updatesChecked = false;
    MoreAppsHandler::updatesChecked = false;
    // The old canvas went with its world, so this pointer must be set anew for each run.
    canvas = &world->createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
  }
  engine::Button& button(const std::string& name, engine::SceneObject* parent) {
    auto& o = world->createObject(name, parent);
    o.rect.size = {200, 120};
    o.addComponent<engine::Image>();
    return o.addComponent<engine::Button>();
  }
  // The returned reference is good only until the next newRun, which destroys the world that owns
  // the handler.
  NativeAdsHandler& startNativeAds(bool adsOff = false) {
    newRun(adsOff);
    auto& icon = world->createObject("PromoImage", canvas);
    auto& h = world->createObject("NativeAds").addComponent<NativeAdsHandler>();
    h.PromoImage = icon.addComponent<engine::Image>().ref<engine::Image>();
    h.PlayBtn = button("PlayBtn", canvas).ref<engine::Button>();
    return h;
  }
  // With loader set, the handler takes the feed into the cache but lists no entries. The names
  // Icon, Name and Store are the ones the tests look up in the finished entries.
  MoreAppsHandler& startMoreApps(bool loader,
                                 std::vector<SelfCrossPromo::AppItem> handListed = {}) {
    newRun();
    // As the menu's page lays it out: room for three entries and a half.
    auto& list = world->createObject("List", canvas);
    list.rect.size = {1360, 470};
    list.addComponent<engine::ScrollRect>();
    auto& content = world->createObject("Content", &list);
    // A pivot at the left edge and x = -680, half of the list's 1360, put the content's left edge
    // on the list's own.
    content.rect.pivot = {0.0f, 0.5f};
    content.transform.localPosition.x = -680;
    auto& entry = world->createObject("Entry", canvas);
    entry.setActive(false);
    world->createObject("Icon", &entry).addComponent<engine::Image>();
    world->createObject("Name", &entry).addComponent<engine::Text>();
    button("Store", &entry);
    auto& scroll = list.addComponent<MoreAppsScrollController>();
    scroll.content = content.shared_from_this();
    scroll.entryTemplate = entry.shared_from_this();
    auto& items = world->createObject("Items").addComponent<ItemLoader>();
    items.AndroidApps = std::move(handListed);
    auto& h = world->createObject("MoreApps").addComponent<MoreAppsHandler>();
    h.SplashLoadCrossPromotion = loader;
    h.scrollController = scroll.ref<MoreAppsScrollController>();
    h.itemLoader = items.ref<ItemLoader>();
    return h;
  }
  engine::SceneObject* canvas = nullptr;
};

TEST_F(PromoPagesTest, TheNativeAdShowsItsFeedsAppsInTurnKeepsTheirPicturesAndShowsThemOffline) {
  NativeAdsHandler* ads = &startNativeAds();
  // Three files are the descriptor and the pictures of the zoo and the farm; the game's own app
  // gets none.
  runUntil([&] { return cachedBytes().size() == 3 && ads->PromoImage->object().activeSelf(); });
  const auto files = cachedBytes();
  ASSERT_EQ(files.size(), 3u) << world->log().lastError();
  EXPECT_EQ(files.at("Mervane_NativeAds.json"), good(1));
  EXPECT_EQ(files.at("NativeAds_0.png"), shipped("zoo.gif")) << "kept as downloaded";
  EXPECT_EQ(files.at("NativeAds_1.png"), shipped("farm.png"));
  EXPECT_LT(slowest, std::chrono::milliseconds(1000)) << "a frame waited for the network";

  // Two apps besides the game itself: each pick is the other one.
  std::vector<std::string> shown{ads->id};
  // Every wait runs just past one switch. With two apps to choose from, the picks must alternate.
  for (int i = 0; i < 3; ++i) {
    world->runFor(NativeAdsHandler::kSwitchSeconds + 0.1);
    shown.push_back(ads->id);
    EXPECT_NE(shown[i + 1], shown[i]);
    EXPECT_NE(shown[i + 1], "org.example.Self");
  }
  // The first pick may be either app, so the last one may be too; the check below follows
  // whichever is shown. The component is tested for null first, as a still picture may have none.
  const bool zoo = ads->id == "org.example.Zoo";
  EXPECT_EQ(ads->PromoImage->object().getComponent<engine::AnimatedImage>() != nullptr &&
                ads->PromoImage->object().getComponent<engine::AnimatedImage>()->playing,
            zoo)
      << "the zoo's GIF plays, the farm's PNG stands";

  // Offline: the next run shows its cached pictures, and the cache stays as it was.
  useFeed(unusedUrl());
  // The pointer has to be taken again here, since starting the run destroys the earlier handler.
  ads = &startNativeAds();
  // The quiet half second lets the failed download be handled before the panel, the log and the
  // cache are looked at.
  runUntilIdle();
  EXPECT_TRUE(ads->PromoImage->object().activeSelf());
  EXPECT_FALSE(ads->id.empty());
  EXPECT_TRUE(world->log().contains("NativeAds: download of")) << world->log().lastError();
  EXPECT_EQ(cachedBytes(), files);
}

TEST_F(PromoPagesTest, TheNativeAdFetchesNothingWhileAParentHasAdsOff) {
  // The parent's switch is set while the world is made, before the handler exists, so no frame
  // runs with ads still on.
  NativeAdsHandler& ads = startNativeAds(/*adsOff=*/true);
  world->runFor(1.0);
  EXPECT_FALSE(ads.PromoImage->object().activeSelf());
  EXPECT_EQ(server.hits("/feed.json"), 0);
  EXPECT_TRUE(cachedBytes().empty());
}

TEST_F(PromoPagesTest, TheMoreAppsListShowsHandListedAppsFirstThenTheFeedsEachOnceNeverTheGame) {
  const std::vector<SelfCrossPromo::AppItem> hand = {
      {"Sunny Self", "svg:ui/star.svg", "org.example.Self"},
      {"Hand", "svg:ui/star.svg", "org.example.Hand"},
      {"Farm by hand", "svg:ui/star.svg", "org.example.Farm"}};
  MoreAppsHandler& page = startMoreApps(/*loader=*/false, hand);
  auto& list = *page.scrollController;
  runUntil([&] { return cachedBytes().size() == 3; });
  runUntilIdle();
  // Three hand-listed apps and three from the feed come to three entries: the game drops out of
  // both lists and the farm counts once, under its hand-given name.
  ASSERT_EQ(list.Count(), 3) << world->log().lastError();
  const auto entry = [&](int i) -> engine::SceneObject& { return *list.entries()[i].get(); };
  const auto name = [&](int i) {
    return entry(i).findChild("Name")->getComponent<engine::Text>()->text;
  };
  EXPECT_EQ(name(0), "Hand");
  EXPECT_EQ(name(1), "Farm by hand");
  EXPECT_EQ(name(2), "Zoo");
  EXPECT_EQ(entry(0).findChild("Icon")->getComponent<engine::Image>()->sprite.source,
            "svg:ui/star.svg");
  auto* gif = entry(2).findChild("Icon")->getComponent<engine::AnimatedImage>();
  ASSERT_NE(gif, nullptr) << "the zoo's cached GIF";
  EXPECT_EQ(gif->frameCount(), 8);
  EXPECT_GT(entry(2).transform.localPosition.x, entry(1).transform.localPosition.x);
  EXPECT_GE(list.content->rect.size.x, 3 * list.spacing) << "the content holds every entry";
  EXPECT_EQ(page.itemLoader.get(), nullptr) << "the hand-listed apps' list goes once read";

  // Entries that fit stand in the middle of the list; more than fit start at its left edge.
  const auto centreOfEntries = [&] {
    // The mean of the first and last entry's x is their middle within the content; adding the
    // content's own x gives it in the list's coordinates, where 0 is the centre.
    const float first = entry(0).transform.localPosition.x;
    const float last = entry(list.Count() - 1).transform.localPosition.x;
    return list.content->transform.localPosition.x + (first + last) / 2.0f;
  };
  // One and three entries fit the view and take the centred branch; eight overflow it and take the
  // other.
  for (const int count : {1, 3, 8}) {
    SCOPED_TRACE(std::to_string(count) + " apps");
    list.Clear();
    // The same app is added again and again and still counts each time, so AddApp itself drops no
    // duplicates.
    for (int i = 0; i < count; ++i) list.AddApp(hand[1], {}, [] {});
    ASSERT_EQ(list.Count(), count);
    const float view = list.object().rect.size.x;
    if (count * list.spacing <= view) {
      EXPECT_NEAR(centreOfEntries(), 0.0f, 0.01f);
    } else {
      // An entry's position is its middle, so the first stands half a spacing in from the
      // content's left edge.
      EXPECT_NEAR(entry(0).transform.localPosition.x, list.spacing / 2, 0.01f);
      EXPECT_NEAR(list.content->rect.size.x, count * list.spacing, 0.01f);
    }
  }
  world->step(1.0f / 60.0f);
  // Offline the next run lists the same from its cache.
  useFeed(unusedUrl());
  // page, list and the lambdas over them belong to the world this call destroys; only offline may
  // be used from here on.
  MoreAppsHandler& offline = startMoreApps(false, hand);
  runUntilIdle();
  EXPECT_EQ(offline.scrollController->Count(), 3);
}

// A store button asks the parental gate; nothing leaves the game until it is answered right.
TEST_F(PromoPagesTest, AStoreButtonOpensTheListingPageOnlyAfterTheParentalGate) {
  MoreAppsHandler& page = startMoreApps(false, {{"Hand", "svg:ui/star.svg", "org.example.Hand"}});
  world->step(1.0f / 60.0f);
  auto& gate = *world->system<engine::ParentalGate>();
  auto& opener = *world->system<engine::UrlOpener>();
  // The button is looked up afresh at each click, so no pointer to an entry is kept across frames.
  auto store = [&] {
    page.scrollController->entries()[0]
        ->findChild("Store")
        ->getComponent<engine::Button>()
        ->click();
    world->step(1.0f / 60.0f);
  };
  // Types the right answer plus delta digit by digit: if 12 were right, a delta of 1 would enter
  // 1, then 3. The gate must be open, as its current question is read.
  auto answer = [&](int delta) {
    for (char c : std::to_string(test::parentalGateAnswer(gate.question()) + delta))
      gate.enter(c - '0');
    world->step(1.0f / 60.0f);
  };
  store();
  EXPECT_TRUE(gate.isOpen());
  EXPECT_TRUE(opener.opened().empty());
  answer(1);
  EXPECT_FALSE(gate.isOpen());
  EXPECT_TRUE(opener.opened().empty()) << "a wrong answer opens nothing";
  store();
  answer(0);
  // Comparing the whole list also proves that the two clicks together opened one page, not two.
  EXPECT_EQ(opener.opened(),
            std::vector<std::string>{world->settings().text("ads/storeListingPage") +
                                     "org.example.Hand"});
}

// The cached descriptor gives way to a newer one; a loader takes the feed's whatever its Version.
TEST_F(PromoPagesTest, TheMoreAppsCacheIsReplacedByANewerVersionOrByWhatALoaderIsSent) {
  struct Case {
    bool loader;
    int cached, sent;
    bool replaced;
  };
  // A page keeps version 2 when sent 1 or another 2, and replaces 1 with 2; only a loader lets the
  // older 1 replace 2.
  for (const Case c : {Case{false, 2, 1, false}, Case{false, 2, 2, false}, Case{false, 1, 2, true},
                       Case{true, 2, 1, true}}) {
    SCOPED_TRACE(std::string(c.loader ? "loader" : "page") + " cached " + std::to_string(c.cached) +
                 " sent " + std::to_string(c.sent));
    fs::remove_all(cache());
    fs::create_directories(cache());
    const std::string old =
        feed(c.cached, json::array({app("org.example.Old", server.url("/farm.png"))}));
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // run starts.
    std::ofstream(cache() / "Mervane_MoreApps.json") << old;
    server.route("/feed.json", {200, good(c.sent)});
    const int hits = server.hits("/feed.json");
    MoreAppsHandler& page = startMoreApps(c.loader);
    // The server's count carries over from case to case, so one more hit is awaited. Waiting for
    // quiet alone could end before the request was even sent.
    runUntil([&] { return server.hits("/feed.json") > hits; });
    runUntilIdle();
    EXPECT_EQ(readFile(cache() / "Mervane_MoreApps.json"), c.replaced ? good(c.sent) : old);
    ASSERT_TRUE(page.currentDesc) << world->log().lastError();
    EXPECT_EQ(page.currentDesc->Items.front().Id,
              c.replaced ? "org.example.Zoo" : "org.example.Old");
    // A loader lists nothing, the new feed gives the zoo and the farm, and the old cache gives its
    // single app.
    EXPECT_EQ(page.scrollController->Count(), c.loader ? 0 : c.replaced ? 2 : 1);
  }
}

}  // namespace
}  // namespace game::Mervane
