/*
 * Checks how readDescriptor turns a feed's text, the feed's address and the running app's id into
 * a descriptor or a refusal. One test reads a good feed and then a table of broken ones; the other
 * puts a folder of JSON files through the same call. Both rely on r.json telling whether the text
 * parsed and r.error telling why it was refused.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "game/services/promo_feed.h"

namespace game::Mervane::SelfCrossPromo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// ---- The descriptor reader ----

TEST(PromoDescriptor, ReadsTheAppsAndRefusesEveryBrokenShapeNamingTheKey) {
  const std::string base = "https://feeds.example.org/promo/feed.json";
  // The quoted "7" must come out as the number 7, and neither the number under AppsList-iOS, the
  // null nor a missing AppTitle may spoil the feed.
  const auto ok = readDescriptor(
      R"({"Version": "7", "AppsList-Android": [
            {"Id": "org.example.Self", "IconUrl": "self.png"},
            {"Id": "org.example.Zoo", "AppTitle": "Zoo", "IconUrl": "icons/zoo.gif"},
            {"Id": "org.example.Farm", "IconUrl": "https://cdn.example.org/farm.png"}],
          "AppsList-iOS": 5, "Other": null})",
      base, "org.example.Self");
  ASSERT_TRUE(ok.descriptor) << ok.error;
  EXPECT_EQ(ok.descriptor->Version, 7);
  EXPECT_EQ(ok.descriptor->AppsCount, 3) << "the running app still counts";
  ASSERT_EQ(ok.descriptor->Items.size(), 2u);
  // A relative IconUrl is resolved against the folder of base. Items[0] is the zoo because the
  // running app, listed before it, is left out.
  EXPECT_EQ(ok.descriptor->Items[0].IconUrl, "https://feeds.example.org/promo/icons/zoo.gif");
  EXPECT_EQ(ok.descriptor->Items[1].IconUrl, "https://cdn.example.org/farm.png");

  // A row holds the text, the expected r.json and a piece of the error. The NUL row passes its
  // length, 14 + 1 + 2 = 17, since a string built without it would end at the NUL. The last row's
  // brackets balance, yet r.json is false because of the depth limit.
  const std::vector<std::tuple<std::string, bool, std::string>> refused = {
      {"{\"Version\": 1,", false, "not valid JSON"},
      {std::string("{\"Version\": 1}\0{}", 17), false, "not valid JSON"},  // a NUL ends no text
      {"[1, 2]", true, "not an object"},
      {"{\"Version\": 1}", true, "no \"AppsList-Android\" list"},
      {R"({"AppsList-Android": {"Id": "a.b"}})", true, "not a list"},
      {R"({"Version": true, "AppsList-Android": []})", true, "\"Version\" is true or false"},
      {R"({"Version": "v2", "AppsList-Android": []})", true, "\"Version\" is text"},
      {R"({"Version": 1e40, "AppsList-Android": []})", true, "fraction"},
      {R"({"AppsList-Android": ["a.b"]})", true, "[0] is text, not an app"},
      {R"({"AppsList-Android": [{"Id": 5}]})", true, "[0].Id is a whole number"},
      {R"({"AppsList-Android": [{"AppTitle": "no id"}]})", true, "[0].Id is missing"},
      {R"({"AppsList-Android": [{"Id": "../../evil"}]})", true, "not a package id"},
      {R"({"AppsList-Android": [{"Id": "a.b", "IconUrl": "../../../etc/passwd"}]})", true,
       "IconUrl"},
      {R"({"AppsList-Android": [{"Id": "a.b", "IconUrl": "file:///etc/passwd"}]})", true,
       "outside the feed's own folder"},
      {R"({"AppsList-Android": [{"Id": "a.b", "IconUrl": "ftp://x/y.png"}]})", true, "IconUrl"},
      {std::string(40, '[') + std::string(40, ']'), false, "deeper than 16"},
  };
  for (const auto& [text, isJson, why] : refused) {
    SCOPED_TRACE(text.substr(0, 80));
    const auto r = readDescriptor(text, base, "org.example.Self");
    EXPECT_FALSE(r.descriptor);
    EXPECT_EQ(r.json, isJson);
    EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
  }
}

// Every case of the JSON parsing test suite (tests/data/json-test-suite): nothing crashes; an n_
// case is refused as not JSON; a y_ case is read as JSON and refused only for its shape.
TEST(PromoDescriptor, TheJsonTestSuiteIsReadAsJsonOrRefusedAsNotJson) {
  const fs::path dir = fs::path(SUNNY_SOURCE_DIR) / "tests/data/json-test-suite";
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    ++cases;
    SCOPED_TRACE(name);
    const auto r = readDescriptor(readFile(entry.path()), "https://x.example.org/f.json", "a.b");
    EXPECT_FALSE(r.descriptor) << "no case of the suite is a descriptor";
    EXPECT_FALSE(r.error.empty());
    // For a name that starts with neither n nor y, only the two checks above apply.
    if (name[0] == 'n') {
      EXPECT_FALSE(r.json) << r.error;
    }
    if (name[0] == 'y') {
      EXPECT_TRUE(r.json) << r.error;
      EXPECT_EQ(r.error.find("not valid JSON"), std::string::npos) << r.error;
    }
  }
  // Without this count an empty folder would pass, as the loop would have checked nothing.
  EXPECT_GT(cases, 300) << "the corpus is missing from " << dir;
}

}  // namespace
}  // namespace game::Mervane::SelfCrossPromo
