/*
 * Settings are built from a shipped JSON file and a player's override file, then read back by
 * slash-separated paths. The fixture writes both files into a temporary folder and hands over one
 * log, so a test checks the values and the complaints together. An override replaces single keys;
 * one that cannot be used costs one log line and leaves the shipped values standing. Other tests
 * compare number limits with RemoteConfig and read the settings a World loads.
 */
#include "engine/services/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/web.h"
#include "engine/services/remote_config.h"
#include "test_support.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// The fallback tests rely on the kinds here: timeOut is written 1.0 and so parses as a floating
// number, while bannerType is a whole one.
constexpr const char* kShipped = R"({
  "ads": {"norvBanner": "house-banner", "IsForFamily": true, "timeOut": 1.0, "bannerType": 2},
  "remoteConfig": {"url": "file:remote_config.json"}
})";

class SettingsTest : public ::testing::Test {
 protected:
  // With null no override file is written, but its path is still passed on. A second call in one
  // test overwrites both files.
  Settings read(const char* mine) {
    dir.write("settings.json", kShipped);
    if (mine) dir.write("config/settings.json", mine);
    return Settings(dir.dir() / "settings.json", dir.dir() / "config/settings.json", log);
  }
  test::TempContent dir;
  Log log;
};

TEST_F(SettingsTest, TheShippedValuesStandWithoutAnOverride) {
  const Settings s = read(nullptr);
  EXPECT_EQ(s.text("ads/norvBanner"), "house-banner");
  EXPECT_TRUE(s.flag("ads/IsForFamily"));
  EXPECT_EQ(s.number("ads/timeOut"), 1.0);
  EXPECT_EQ(s.integer("ads/bannerType"), 2);
  EXPECT_TRUE(log.lines().empty());
  // Missing paths and values of another kind give the caller's fallback.
  EXPECT_EQ(s.text("ads/nothing", "x"), "x");
  // The path runs on through a string, which has no children.
  EXPECT_EQ(s.text("ads/norvBanner/deeper", "x"), "x");
  EXPECT_EQ(s.integer("ads/norvBanner", 7), 7);
  // No rounding or conversion: 1.0 is not taken as the integer 1.
  EXPECT_EQ(s.integer("ads/timeOut", 7), 7);
  EXPECT_TRUE(s.at("nothing/at/all").is_null());
}

// The shipped settings and the remote ones read whole numbers alike.
TEST(SettingsNumbers, IntegersOutsideAnIntGiveTheFallback) {
  Log log;
  Web web(log);
  RemoteConfig remote(web, log);
  struct Case {
    const char* value;
    int expected;
  };
  // The first two are the limits of int, the next two lie one beyond. 18446744073709551615 fits an
  // unsigned 64-bit number alone and would turn into -1 if simply cast; 1e20 parses as floating.
  const Case cases[] = {{"2147483647", 2147483647},
                        {"-2147483648", -2147483648},
                        {"2147483648", 7},
                        {"-2147483649", 7},
                        {"18446744073709551615", 7},
                        {"9223372036854775808", 7},
                        {"1e20", 7}};
  for (const auto& c : cases) {
    const auto doc = nlohmann::json::parse(std::string(R"({"n": )") + c.value + "}");
    EXPECT_EQ(Settings(doc).integer("n", 7), c.expected) << c.value;
    remote.set(doc);
    EXPECT_EQ(remote.getInt("n", 7), c.expected) << c.value;
  }
}

TEST_F(SettingsTest, ThePlayersOverrideReplacesKeyByKey) {
  // The whole number 2 may replace 1.0, since both are JSON numbers; the empty log below confirms
  // it.
  const Settings s = read(R"({"ads": {"IsForFamily": false, "timeOut": 2},
                              "remoteConfig": {"url": "https://example.org/ads.json"}})");
  // The fallback is true, so false can come from the override alone.
  EXPECT_FALSE(s.flag("ads/IsForFamily", true));
  EXPECT_EQ(s.number("ads/timeOut"), 2.0);
  EXPECT_EQ(s.text("ads/norvBanner"), "house-banner") << "keys not overridden stay";
  EXPECT_EQ(s.text("remoteConfig/url"), "https://example.org/ads.json");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, ABrokenOverrideIsLoggedWithWhereAndWhatAndTheShippedValuesStand) {
  struct Case {
    const char* file;
    const char* logged;
  };
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {"[1, 2]", "expected a JSON object, found array"},
      {R"({"ads": {"IsForFamily": "no"}})", "/ads/IsForFamily: expected boolean, found string"},
      {R"({"ads": 3})", "/ads: expected object, found number"},
      {R"({"ads": {"norvBaner": "typo"}})", "/ads/norvBaner: no such setting"},
  };
  for (const Case& c : cases) {
    // The log lives as long as the fixture, so without this the count of one line would fail from
    // the second case on.
    log.clear();
    const Settings s = read(c.file);
    EXPECT_TRUE(s.flag("ads/IsForFamily")) << c.file;
    EXPECT_EQ(s.text("ads/norvBanner"), "house-banner") << c.file;
    ASSERT_EQ(log.lines().size(), 1u) << c.file;
    EXPECT_THAT(log.lines()[0].text, HasSubstr("config/settings.json")) << c.file;
    EXPECT_THAT(log.lines()[0].text, HasSubstr(c.logged)) << c.file;
  }
}

TEST(GameSettings, TheShippedFileHoldsTheAdKitsIdsAndTheWorldReadsIt) {
  World world;
  const Settings& s = world.settings();
  for (const char* key : {"ads/norvBanner", "ads/norvInterstial", "ads/norvRewarded", "ads/PeltoID",
                          "remoteConfig/url", "probe/address"})
    EXPECT_FALSE(s.text(key).empty()) << key;
  EXPECT_GT(s.number("probe/timeOut"), 0.0);
}

}  // namespace
}  // namespace engine
