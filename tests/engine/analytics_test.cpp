/*
 * Checks the analytics event log in memory and on disk: its line format, appending across
 * sessions, running without a file, a failed write and malformed text. Each test works in a
 * temporary folder of its own, made in SetUp and removed in TearDown.
 */
#include "engine/services/analytics.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "analytics-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its name over the X's in place, so pattern must be a
    // writable string and is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> fileLines(const fs::path& file) const {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  fs::path dir_;
  std::vector<std::string> log_;
};

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesAndKeptInMemory) {
  // The data folder does not exist yet, so logging has to create it.
  const fs::path file = dir_ / "data" / "analytics.jsonl";
  const double before = now();
  {
    Analytics analytics(file);
    analytics.event("room_opened", {{"room", "kitchen"}, {"visits", 2}});
    analytics.event("gift_box");
    ASSERT_EQ(analytics.events().size(), 2u);
    // An event without parameters still carries an empty object, not null.
    EXPECT_EQ(analytics.events()[1]["params"], nlohmann::json::object());
    EXPECT_EQ(analytics.toJson()["events"], nlohmann::json(analytics.events()));
  }
  // A later session appends after what is there.
  Analytics later(file);
  later.event("star", {{"count", 1}});
  const double after = now();

  const std::vector<std::string> lines = fileLines(file);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> names = {"room_opened", "gift_box", "star"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json record = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(record["event"], names[i]);
    // The times taken before and after bracket every record, which avoids expecting an exact clock
    // value.
    EXPECT_GE(record["time"].get<double>(), before);
    EXPECT_LE(record["time"].get<double>(), after);
  }
  EXPECT_EQ(nlohmann::json::parse(lines[0])["params"],
            nlohmann::json({{"room", "kitchen"}, {"visits", 2}}));
  // The file holds three lines, but the second session's memory starts empty, so its first event
  // matches the third line.
  EXPECT_EQ(nlohmann::json::parse(lines[2]), later.events()[0]);
}

TEST_F(AnalyticsTest, EmptyPathKeepsEventsInMemoryOnly) {
  Analytics analytics{fs::path()};
  analytics.event("tap");
  EXPECT_EQ(analytics.events().size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(AnalyticsTest, UnwritableFileIsLoggedAndTheEventKept) {
  // A plain file stands where a folder is needed, so the write fails whatever the user's
  // permissions are.
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  const fs::path file = dir_ / "blocker" / "analytics.jsonl";
  Analytics analytics(file);
  analytics.setErrorSink([this](const std::string& line) { log_.push_back(line); });
  analytics.event("tap");
  EXPECT_EQ(analytics.events().size(), 1u);
  // One failed write gives exactly one message, and it names the file.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], HasSubstr(file.string()));
}

TEST_F(AnalyticsTest, InvalidUtf8IsReplacedNotThrown) {
  const fs::path file = dir_ / "analytics.jsonl";
  Analytics analytics(file);
  // FF never occurs in UTF-8, and C3 starts a two-byte character whose second byte is absent. By
  // default the JSON library throws when it writes out such text.
  analytics.event("bad\xFFname", {{"text", "\xC3"}});
  const std::vector<std::string> lines = fileLines(file);
  ASSERT_EQ(lines.size(), 1u);
  // EF BF BD is U+FFFD, the replacement character, standing in for the single bad byte.
  EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "bad\xEF\xBF\xBDname");
}

}  // namespace
}  // namespace engine
