// The self-promotion panel and the animated feed against a feed served on 127.0.0.1.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/net/web.h"
#include "engine/render/animated_image.h"
#include "engine/render/graphics.h"
#include "engine/services/url_opener.h"
#include "engine/ui/parental_gate.h"
#include "engine/ui/ui.h"
#include "game/services/GifCrossPromotionHandler_Kelpa.h"
#include "game/services/SelfCrossPromotionHandler.h"
#include "game/services/promo_feed.h"
#include "promo_fixture.h"
#include "test_support.h"

namespace game::Mervane::SelfCrossPromo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PromoFeedTest : public PromoFixture {
 public:
  PromoFeedTest() {
    server.route("/a.png", {200, shipped("farm.png"), "image/png"});
    server.route("/b.gif", {200, shipped("zoo.gif"), "image/gif"});
    server.route("/feed.json", {200, good(1)});
    useFeed(server.url("/feed.json"));
  }
  std::string good(int version) {
    return feed(version, {app("org.example.Zoo", server.url("/b.gif")),
                          app("org.example.Farm", server.url("/a.png"))});
  }
  void useFeed(const std::string& url) {
    writeSettings(
        {{"loadingScreenLink", url}, {"gifAdsDropboxLink", url}, {"TestingInEditor", true}},
        {{"timeoutSeconds", 3.0}, {"refreshSeconds", 60.0}});
  }
  // Each cached file by name: its size and a hash of its bytes (short enough to read in a failure).
  std::map<std::string, std::string> cacheFiles() const {
    std::map<std::string, std::string> out;
    for (const auto& [name, bytes] : cachedBytes()) out[name] = fingerprint(bytes);
    return out;
  }
  static std::string fingerprint(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes #" +
           std::to_string(std::hash<std::string>{}(bytes) % 1000000);
  }
  // The feeds' lines of the log, for a failure's message.
  std::string feedLog() const {
    std::string out;
    for (const auto& line : world->log().lines())
      if (line.text.find("SelfCrossPromo") != std::string::npos ||
          line.text.find("NativeAds") != std::string::npos)
        out += line.text.substr(0, 300) + "\n";
    return out;
  }

  // A new run of the game: the self-promotion panel, and the animated feed's loader with one
  // display of its own.
  enum class Feeds { Both, SelfPromo, Animated };
  void startGame(Feeds feeds = Feeds::Both, bool adsOff = false) {
    newWorld(adsOff);
    SelfCrossPromotionHandler::updatesChecked = false;
    GifCrossPromotionHandler_Kelpa::updatesChecked = false;
    auto& canvas = world->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    const auto image = [&](const char* name) {
      return world->createObject(name, &canvas).addComponent<engine::Image>().ref<engine::Image>();
    };
    const auto button = [&](const char* name) {
      auto& object = world->createObject(name, &canvas);
      object.addComponent<engine::Image>();
      return object.addComponent<engine::Button>().ref<engine::Button>();
    };
    if (feeds != Feeds::Animated) {
      auto& self = world->createObject("SelfPromo").addComponent<SelfCrossPromotionHandler>();
      self.PromoImage = image("SelfPromoImage");
      self.PlayBtn = button("SelfPlayBtn");
      handler = self.ref<SelfCrossPromotionHandler>();
    }
    if (feeds == Feeds::SelfPromo) return;

    // Fields are set before the objects wake, as a room file sets them.
    auto& loaderObject = world->createObject("GifLoader");
    auto& displayObject = world->createObject("GifDisplay", &canvas);
    loaderObject.setActive(false);
    displayObject.setActive(false);
    loaderObject.addComponent<GifCrossPromotionHandler_Kelpa>().SplashLoadCrossPromotion = true;
    auto& display = displayObject.addComponent<GifCrossPromotionHandler_Kelpa>();
    display.PromoImage = image("GifPromoImage");
    display.m_gifImageView = display.PromoImage->object()
                                 .addComponent<engine::AnimatedImage>()
                                 .ref<engine::AnimatedImage>();
    display.PlayBtn = button("GifPlayBtn");
    gifDisplay = display.ref<GifCrossPromotionHandler_Kelpa>();
    gifLoader = engine::Ref<engine::SceneObject>(loaderObject.shared_from_this());
    loaderObject.setActive(true);
    displayObject.setActive(true);
  }
  void runUntilLogged(const std::string& text) {
    runUntil([&] { return world->log().contains(text); });
    ASSERT_TRUE(world->log().contains(text)) << "no log line with: " << text << "\n" << feedLog();
  }

  engine::Ref<SelfCrossPromotionHandler> handler;
  engine::Ref<GifCrossPromotionHandler_Kelpa> gifDisplay;
  engine::Ref<engine::SceneObject> gifLoader;
};

using Gif = GifCrossPromotionHandler_Kelpa;

TEST_F(PromoFeedTest, WhileAParentHasAdsOffTheAnimatedFeedFetchesAndShowsNothing) {
  startGame(Feeds::Animated, /*adsOff=*/true);
  world->runFor(1.0);
  EXPECT_FALSE(gifDisplay->PromoImage->object().activeSelf());
  EXPECT_EQ(server.hits("/feed.json"), 0);
  EXPECT_TRUE(cacheFiles().empty());
}

// Every fault of a feed's server, for both feeds at once: the game runs on, no frame waits for
// the network, whatever was refused is logged with its address, and the last good cache stays.
TEST_F(PromoFeedTest, AFaultyDownloadIsRefusedWithItsUrlAndTheLastGoodCacheStays) {
  // The good feed first: both feeds keep their descriptor and both pictures.
  startGame();
  const auto loaded = [&] {
    return cacheFiles().size() == 7 && idle() && Gif::videoLinks && !Gif::isLooding &&
           handler->PromoImage->object().activeSelf();
  };
  runUntil(loaded);
  const auto goodCache = cacheFiles();
  ASSERT_EQ(goodCache.size(), 7u) << feedLog();
  const auto goodFiles = cachedBytes();
  EXPECT_EQ(goodCache.at("Mervane_SelfCrossPromo.json"), fingerprint(good(1)));
  EXPECT_EQ(goodCache.at("Mervane_GifData.json"), fingerprint(good(1)));
  EXPECT_EQ(goodCache.at("SelfCrossPromo_0.png"), fingerprint(shipped("zoo.gif")))
      << "kept as downloaded";
  for (const char* name : {"StaticAds_0.jpg", "StaticAds_1.jpg", "NativeGifAds_0.gif"})
    EXPECT_EQ(goodCache.count(name), 1u) << name;

  const std::string downUrl = unusedUrl();
  const std::string url = server.url("/feed.json");
  struct Case {
    std::string name;
    std::function<void()> serve;
    std::string logged;
    bool withCache;
    std::string newerDescriptor;  // a whole, newer descriptor replaces the cached one
  };
  const std::vector<Case> cases = {
      {"offline, with a cache",
       [&] { useFeed(downUrl); },
       "download of " + downUrl + " failed",
       true,
       {}},
      {"offline, without a cache",
       [&] { useFeed(downUrl); },
       "download of " + downUrl + " failed",
       false,
       {}},
      {"server down",
       [&] {
         server.route("/feed.json", {503, "down"});
       },
       "download of " + url + " failed",
       true,
       {}},
      {"slow past the time-out",
       [&] {
         server.route("/feed.json", {200, good(2), "application/json", {}, 6000});
       },
       "download of " + url + " failed: no answer within",
       true,
       {}},
      {"truncated body",
       [&] {
         test::HttpServer::Reply cut{200, good(2)};
         cut.cutAt = 20;
         server.route("/feed.json", cut);
       },
       "download of " + url + " failed",
       true,
       {}},
      {"a 50 MB body",
       [&] {
         server.route("/feed.json", {200, std::string(50u << 20, ' ')});
       },
       "download of " + url + " failed: larger than",
       true,
       {}},
      {"invalid JSON",
       [&] {
         server.route("/feed.json", {200, "{\"Version\": 2, ["});
       },
       "SelfCrossPromo: Json parse error " + url + ": not valid JSON",
       true,
       {}},
      {"wrong types",
       [&] {
         server.route("/feed.json", {200, R"({"Version": 2, "AppsList-Android": [7]})"});
       },
       "Gif Ads: Json parse error " + url + ": AppsList-Android[0] is a whole number",
       true,
       {}},
      {"missing fields",
       [&] {
         server.route("/feed.json", {200, R"({"Version": 2, "AppsList-Android": [{}]})"});
       },
       "Json parse error " + url + ": AppsList-Android[0].Id is missing",
       true,
       {}},
      {"a path-like name",
       [&] {
         server.route(
             "/feed.json",
             {200, feed(2, json::array({app("org.example.Zoo", "../../../../etc/passwd")}))});
       },
       "AppsList-Android[0].IconUrl",
       true,
       {}},
      {"a broken GIF",
       [&] {
         server.route("/feed.json", {200, good(2)});
         server.route("/b.gif", {200, shipped("zoo.gif").substr(0, 900), "image/gif"});
       },
       "picture " + server.url("/b.gif") + " refused: truncated", true, good(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.reset();
    fs::remove_all(cache());
    if (c.withCache) {
      fs::create_directories(cache());
      for (const auto& [name, bytes] : goodFiles)
        std::ofstream(cache() / name, std::ios::binary) << bytes;
    }
    server.route("/feed.json", {200, good(1)});
    server.route("/b.gif", {200, shipped("zoo.gif"), "image/gif"});
    useFeed(url);
    c.serve();
    slowest = {};
    startGame();  // from the cache, then a look for a newer descriptor
    runUntilLogged(c.logged);
    runUntil([&] { return idle() && !Gif::isLooding; });
    world->runFor(0.5);
    auto expected = c.withCache ? goodCache : std::map<std::string, std::string>{};
    if (!c.newerDescriptor.empty())
      for (const char* name : {"Mervane_SelfCrossPromo.json", "Mervane_GifData.json"})
        expected[name] = fingerprint(c.newerDescriptor);
    EXPECT_EQ(cacheFiles(), expected) << "the last good cache stays whole\n" << feedLog();
    // With a cache both panels show a cached picture; without one neither shows anything.
    EXPECT_EQ(handler->PromoImage->object().activeSelf(), c.withCache);
    EXPECT_EQ(gifDisplay->PromoImage->object().activeSelf(), c.withCache) << gifDisplay->id;
    if (c.withCache) {
      const std::string shown = handler->PromoImage->sprite.source;
      EXPECT_NE(shown.find("SelfCrossPromo_"), std::string::npos) << shown;
      EXPECT_FALSE(gifDisplay->id.empty());
    }
    EXPECT_LT(slowest, std::chrono::milliseconds(1000)) << "a frame waited for the network";
  }
}

TEST_F(PromoFeedTest, ANewerVersionReplacesTheCacheAndDropsPicturesOfAppsThatMoved) {
  startGame(Feeds::SelfPromo);
  runUntil([&] { return cacheFiles().size() == 3; });
  ASSERT_EQ(cacheFiles().size(), 3u);
  // The same version again: nothing is downloaded.
  const int before = server.hits("/a.png");
  startGame(Feeds::SelfPromo);
  runUntil([&] { return idle() && server.hits("/feed.json") >= 2; });
  world->runFor(0.5);
  EXPECT_EQ(server.hits("/a.png"), before);
  // Version 2 lists only the farm, first; its picture is down: no other app's picture stands in.
  server.route("/feed.json",
               {200, feed(2, json::array({app("org.example.Farm", server.url("/a.png"))}))});
  server.route("/a.png", {404, "gone"});
  startGame(Feeds::SelfPromo);
  runUntilLogged("SelfCrossPromo: Failded to load image");
  runUntil([&] { return idle(); });
  const auto files = cacheFiles();
  EXPECT_EQ(files.at("Mervane_SelfCrossPromo.json"),
            fingerprint(feed(2, json::array({app("org.example.Farm", server.url("/a.png"))}))));
  EXPECT_EQ(files.count("SelfCrossPromo_0.png"), 0u) << "the zoo's picture would show the farm";
  EXPECT_EQ(files.count("SelfCrossPromo_1.png"), 0u) << "past the new list";
}

// A panel shown again and again looks for a newer descriptor once, and again only after the
// refresh time: neither a download each time nor never again in a long game.
TEST_F(PromoFeedTest, AFeedLooksForANewerDescriptorOnceInItsRefreshTime) {
  startGame();
  runUntil([&] { return server.hits("/feed.json") == 2 && idle() && !Gif::isLooding; });
  ASSERT_EQ(server.hits("/feed.json"), 2) << feedLog();
  const auto showAgain = [&](int times) {
    for (int i = 0; i < times; ++i) {
      gifLoader->setActive(false);
      gifLoader->setActive(true);
      handler->UpdateFromCache();
      world->step(1.0f / 60.0f);
    }
    runUntil([&] { return idle() && !Gif::isLooding; });
  };
  showAgain(5);
  world->runFor(30.0);
  showAgain(5);
  EXPECT_EQ(server.hits("/feed.json"), 2);
  EXPECT_TRUE(gifDisplay->PromoImage->object().activeSelf()) << "shown from the cache";
  world->runFor(31.0);
  showAgain(1);
  EXPECT_EQ(server.hits("/feed.json"), 4) << "each feed once more after its refresh time";
  showAgain(5);
  EXPECT_EQ(server.hits("/feed.json"), 4);
}

// Pictures are shown by absolute paths, so a data folder named relative to the working folder
// (as `--data-dir d` names it) still shows them rather than a blank frame.
TEST_F(PromoFeedTest, PicturesOfADataFolderGivenRelativeToTheWorkingFolderStillShow) {
  dataDir = fs::relative(dir / "data");
  ASSERT_TRUE(dataDir.is_relative()) << dataDir;
  for (int run = 0; run < 4; ++run) {  // the panel picks at random: both pictures, most likely
    startGame(Feeds::SelfPromo);
    world->step(1.0f / 60.0f);
    runUntil([&] { return idle() && handler->PromoImage->object().activeSelf(); });
    ASSERT_TRUE(handler->PromoImage->object().activeSelf()) << feedLog();
    const std::string& source = handler->PromoImage->sprite.source;  // "file:" or "gif:<n>:"
    EXPECT_NE(source.find(":" + (dir / "data/feeds/SelfCrossPromo_").string()), std::string::npos)
        << source;
  }
}

// The animated feed: a loader fills the shared lists, a display shows one app at a time.
TEST_F(PromoFeedTest, TheAnimatedFeedPlaysAGifAtItsDelaysAndNeverShowsAnAppTwiceInARow) {
  server.route("/feed.json", {200, good(1), "application/json", {}, 300});
  startGame(Feeds::Animated);
  GifCrossPromotionHandler_Kelpa& shows = *gifDisplay;
  engine::AnimatedImage& view = *shows.m_gifImageView;
  using H = GifCrossPromotionHandler_Kelpa;
  // While the feed is on its way the display shows neither an empty frame nor its button.
  for (int frame = 0; frame < 5; ++frame) world->step(1.0f / 60.0f);
  ASSERT_TRUE(H::isLooding);
  EXPECT_FALSE(shows.PromoImage->object().activeSelf());
  runUntil([&] { return H::videoLinks && H::videoLinks->size() == 2 && !H::isLooding; });
  ASSERT_EQ(H::imagesList.size(), 2u) << feedLog();
  EXPECT_TRUE(fs::exists(cache() / "StaticAds_0.jpg"));
  EXPECT_TRUE(fs::exists(cache() / "NativeGifAds_0.gif")) << "the zoo's icon is animated";
  EXPECT_FALSE(fs::exists(cache() / "NativeGifAds_1.gif"));

  // Each pick shows another app than the last, with its own picture, and its button opens that
  // app's store page once the gate is passed.
  const std::map<std::string, std::string> pictureOf = {{"org.example.Zoo", "NativeGifAds_0.gif"},
                                                        {"org.example.Farm", "StaticAds_1.jpg"}};
  auto& opener = *world->system<engine::UrlOpener>();
  auto& gate = *world->system<engine::ParentalGate>();
  std::string last;
  for (int pick = 0; pick < 6; ++pick) {
    world->runFor(pick == 0 ? 0.5 : 30.0);
    SCOPED_TRACE("pick " + std::to_string(pick) + ": " + shows.id);
    ASSERT_EQ(pictureOf.count(shows.id), 1u);
    EXPECT_NE(shows.id, last) << "the same app twice in a row";
    last = shows.id;
    EXPECT_TRUE(shows.PromoImage->object().activeSelf());
    EXPECT_NE(shows.PromoImage->sprite.source.find(pictureOf.at(shows.id)), std::string::npos)
        << shows.PromoImage->sprite.source;
    shows.PlayBtn->click();
    ASSERT_TRUE(gate.isOpen()) << "nothing leaves the game before the gate";
    const std::size_t openedBefore = opener.opened().size();
    world->step(1.0f / 60.0f);
    for (char c : std::to_string(test::parentalGateAnswer(gate.question()))) gate.enter(c - '0');
    world->step(1.0f / 60.0f);
    ASSERT_EQ(opener.opened().size(), openedBefore + 1);
    EXPECT_EQ(opener.opened().back(), "https://sunnyhospital.org/apps?id=" + shows.id);
  }
  // A picture that went (pruned): the panel hides rather than show the other app's picture.
  fs::remove(cache() / "StaticAds_1.jpg");
  for (int pick = 0; pick < 4; ++pick) {
    world->runFor(30.0);
    if (shows.id == "org.example.Farm") {
      EXPECT_FALSE(shows.PromoImage->object().activeSelf()) << shows.PromoImage->sprite.source;
    }
  }
  // The zoo's GIF plays its eight frames of 0.1 s each.
  for (int pick = 0; pick < 4 && shows.id != "org.example.Zoo"; ++pick) world->runFor(30.0);
  ASSERT_TRUE(shows.PromoImage->object().activeSelf());
  shows.LoadGifImage((cache() / "NativeGifAds_0.gif").string(), "org.example.Zoo");
  ASSERT_EQ(view.frameCount(), 8);
  EXPECT_EQ(view.frame(), 0);
  world->runFor(0.05);
  EXPECT_EQ(view.frame(), 0);
  world->runFor(0.1);
  EXPECT_EQ(view.frame(), 1);
  world->runFor(0.7);
  EXPECT_EQ(view.frame(), 0) << "round again after the last frame";
}

// Past its cap the cache loses its oldest pictures first, never a descriptor; a write that a
// crash left under its temporary name goes too.
TEST_F(PromoFeedTest, PastItsCapTheCacheLosesItsOldestPicturesFirst) {
  startGame(Feeds::SelfPromo);
  world->destroy(handler->object());
  fs::remove_all(cache());
  fs::create_directories(cache());
  const auto write = [&](const char* name, std::size_t bytes, int minutesAgo) {
    std::ofstream(cache() / name, std::ios::binary) << std::string(bytes, 'x');
    fs::last_write_time(cache() / name,
                        fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  };
  write("Mervane_GifData.json", 1000, 90);
  write("StaticAds_0.jpg", 1000, 60);
  write("SelfCrossPromo_0.png", 1000, 30);
  write("StaticAds_1.jpg", 1000, 10);
  write("SelfCrossPromo_1.png.tmp4242", 1000, 5);
  pruneFeedCache(*world, 3000);
  EXPECT_EQ(cacheFiles().size(), 3u);
  for (const char* kept : {"Mervane_GifData.json", "SelfCrossPromo_0.png", "StaticAds_1.jpg"})
    EXPECT_EQ(cacheFiles().count(kept), 1u) << kept;
  EXPECT_TRUE(world->log().contains("removed StaticAds_0.jpg"));
  pruneFeedCache(*world, 3000);
  EXPECT_EQ(cacheFiles().size(), 3u) << "within the cap nothing more goes";
}

}  // namespace
}  // namespace game::Mervane::SelfCrossPromo
