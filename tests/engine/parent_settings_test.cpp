/*
 * Checks how the parents' settings are loaded, limited, saved and applied, with real files in a
 * temporary folder. Constructing a ParentSettings reads the file or falls back to defaults; set()
 * stores a change, writes it and tells the listener. A second instance on the same path then shows
 * what reached the disk. Problems are counted as error lines in a log that the test hands to the
 * settings. The last two tests go through a World, one with a config folder and one without.
 */
#include "engine/services/parent_settings.h"

#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Values = ParentSettings::Values;

std::string readFile(const fs::path& file) {
  // Binary mode keeps line ends and bytes that are not text as they are, so a comparison with what
  // was written is exact. A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ParentSettingsTest : public ::testing::Test {
 protected:
  fs::path file() const { return tmp_.dir() / "config/parents.json"; }
  void writeFile(const std::string& text) const { tmp_.write("config/parents.json", text); }
  std::size_t errors() const {
    std::size_t n = 0;
    // The comparison adds 1 or 0, so lines of other levels are passed over.
    for (const auto& l : log_.lines()) n += l.level == Log::Level::Error;
    return n;
  }

  test::TempContent tmp_;
  Log log_;
};

TEST_F(ParentSettingsTest, AFirstStartHasTheDefaultsAndWritesNothing) {
  ParentSettings s(file(), log_);
  EXPECT_EQ(s.values(), Values{});
  EXPECT_EQ(s.values().musicVolume, 1.0f);
  EXPECT_FALSE(s.values().mute || s.values().adsOff || s.values().analyticsOff);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ParentSettingsTest, AChangeIsWrittenAtOnceAndReadBackNextTime) {
  // All five values differ from the defaults, so one that was not saved would show after the
  // reload.
  const Values chosen{0.3f, 0.75f, true, true, true};
  {
    ParentSettings s(file(), log_);
    int heard = 0;
    s.onChange([&](const Values& v) {
      ++heard;
      EXPECT_EQ(v, chosen);
    });
    s.set(chosen);
    s.set(chosen);  // no change: no write, no call
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(fs::exists(file()));
    for (const auto& e : fs::directory_iterator(file().parent_path()))
      EXPECT_EQ(e.path().filename(), "parents.json") << "no temporary file left";
  }
  // The first instance is gone by now, so these values can come from the file alone.
  ParentSettings again(file(), log_);
  EXPECT_EQ(again.values(), chosen);
  EXPECT_EQ(errors(), 0u);
  // Volumes stay within 0..1 whatever a caller passes.
  again.set({7.0f, -1.0f, false, false, false});
  // 7 is cut down to 1, and the -1 for the effects is raised to 0.
  EXPECT_EQ(again.values().musicVolume, 1.0f);
  EXPECT_EQ(again.values().effectsVolume, 0.0f);
}

TEST_F(ParentSettingsTest, AFileWithSomeKeysKeepsTheDefaultsForTheRest) {
  writeFile(R"({"effectsVolume": 0.5, "adsOff": true, "somethingNew": [1, 2]})");
  ParentSettings s(file(), log_);
  // The order is music volume, effects volume, mute, ads off, analytics off. The two known keys in
  // the file take effect, and the unknown one is passed over without an error.
  EXPECT_EQ(s.values(), (Values{1.0f, 0.5f, false, true, false}));
  EXPECT_EQ(errors(), 0u);
}

// A broken file: the defaults for what is wrong, one line naming the file and what, and the file
// left byte for byte until a parent changes something.
struct BrokenCase {
  const char* text;
  // A part of the expected line, not all of it; the file's path is checked separately.
  const char* logged;
  // A wrong value costs just its own key: with "loud" as music volume, the mute beside it still
  // counts. Text that cannot be read as a JSON object gives all the defaults.
  Values expected;
};

TEST_F(ParentSettingsTest, ABrokenFileGetsDefaultsALogLineAndIsKeptUntilAChange) {
  const Values defaults{};
  // A volume of 3 is a valid number outside its range and is reported by key, while 1e999 is too
  // large for a double and makes the whole text invalid.
  const BrokenCase cases[] = {
      {"{\"musicVolume\": 0.4,", "not valid JSON", defaults},
      {"", "not valid JSON", defaults},
      {"[0.4, true]", "expected a JSON object, found array", defaults},
      {R"({"musicVolume": "loud", "mute": true})",
       "/musicVolume: expected a number",
       {1.0f, 1.0f, true, false, false}},
      {R"({"effectsVolume": 3, "musicVolume": 0.2})",
       "/effectsVolume: 3 is outside 0 to 1",
       {0.2f, 1.0f, false, false, false}},
      {R"({"mute": "yes"})", "/mute: expected true or false", defaults},
      {R"({"musicVolume": 1e999})", "not valid JSON", defaults},
      {R"({"a": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]})", "nested deeper", defaults},
      {"\xff\xfe{}", "not valid JSON", defaults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is shared by the cases, and errors() counts from its start, so it has to be empty
    // before each one.
    log_.clear();
    writeFile(c.text);
    ParentSettings s(file(), log_);
    EXPECT_EQ(s.values(), c.expected);
    // Stops the test when there is no line, because the next checks index the first.
    ASSERT_EQ(errors(), 1u);
    EXPECT_THAT(log_.lines()[0].text, HasSubstr(file().string()));
    EXPECT_THAT(log_.lines()[0].text, HasSubstr(c.logged));
    EXPECT_EQ(readFile(file()), c.text) << "read only";

    Values changed = s.values();
    // Flipping a flag makes this a real change; setting equal values would write nothing.
    changed.adsOff = !changed.adsOff;
    s.set(changed);
    EXPECT_EQ(ParentSettings(file(), log_).values(), changed) << "replaced by the change";
    // Still the one error from the first load: neither saving nor reading the new file adds
    // another.
    EXPECT_EQ(errors(), 1u);
  }
}

TEST_F(ParentSettingsTest, AFolderInThePlaceOfTheFileIsReportedAndLeftAlone) {
  // Makes parents.json itself a folder, so it can be neither read nor written as a file.
  fs::create_directories(file());
  ParentSettings s(file(), log_);
  EXPECT_EQ(s.values(), Values{});
  s.set({0.5f, 0.5f, false, false, false});
  EXPECT_EQ(s.values().musicVolume, 0.5f) << "holds for this run";
  EXPECT_TRUE(fs::is_directory(file()));
  // One error from the failed load and one from the failed save.
  EXPECT_EQ(errors(), 2u);
}

TEST_F(ParentSettingsTest, TheWorldReadsThemFromItsConfigFolderAndAnalyticsFollow) {
  writeFile(R"({"analyticsOff": true, "musicVolume": 0.25})");
  WorldOptions options;
  options.configDir = tmp_.dir() / "config";
  options.dataDir = tmp_.dir() / "data";
  World world(options);
  EXPECT_EQ(world.parentSettings().values().musicVolume, 0.25f);
  // The switch from the file already holds: the event is neither kept in memory nor written to
  // disk.
  world.analytics().event("level_start");
  EXPECT_TRUE(world.analytics().events().empty());
  EXPECT_FALSE(fs::exists(options.dataDir / "analytics.jsonl"));

  auto v = world.parentSettings().values();
  v.analyticsOff = false;
  // The change reaches the running world at once. The next event is kept, and the count of 1 shows
  // that the earlier one was dropped, not held back.
  world.parentSettings().set(v);
  world.analytics().event("level_start");
  EXPECT_EQ(world.analytics().events().size(), 1u);
  EXPECT_TRUE(fs::exists(options.dataDir / "analytics.jsonl"));
  EXPECT_EQ(world.dump()["parentSettings"]["analyticsOff"], false);
  EXPECT_FALSE(fs::exists(tmp_.dir() / "data/parents.json")) << "settings stay apart from progress";
}

TEST(ParentSettingsMemory, WithoutAFolderTheyLiveInMemory) {
  World world;
  world.parentSettings().set({0.5f, 0.5f, true, false, false});
  // A world with default options has no config folder, so there is no path to write to and the
  // values last as long as the world.
  EXPECT_TRUE(world.parentSettings().file().empty());
  EXPECT_TRUE(world.parentSettings().values().mute);
}

}  // namespace
}  // namespace engine
