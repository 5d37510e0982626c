#include "engine/services/analytics_upload.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/services/analytics.h"
#include "engine/services/parent_settings.h"
#include "http_server.h"

namespace engine {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A game with its own data and config folders; the upload endpoint, when given, is set the way a
// grown-up sets it: in the config folder's settings.json.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "upload-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    server.route("/diary?key=s3cret", {200, "thanks"});
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir_);
  }
  // A try that fails waits a second (60 frames here); the rest of a good batch follows at once.
  void start(const std::string& url, int maxBytes = 262144) {
    world.reset();
    fs::create_directories(dir_ / "config");
    if (!url.empty()) {
      std::ofstream(dir_ / "config" / "settings.json") << nlohmann::json{
          {"analytics",
           {{"uploadUrl", url},
            {"uploadEverySeconds", 1.0},
            {"uploadMaxBytes", maxBytes}}}}.dump();
    }
    WorldOptions o;
    o.dataDir = dir_ / "data";
    o.configDir = dir_ / "config";
    world = std::make_unique<World>(o);
  }
  AnalyticsUpload& upload() { return *world->system<AnalyticsUpload>(); }
  std::string url() const { return server.url("/diary?key=s3cret"); }
  fs::path file() const { return dir_ / "data" / "analytics.jsonl"; }
  fs::path sending() const { return dir_ / "data" / AnalyticsUpload::kSendingFile; }
  void record(int n, const std::string& name = "tap") {
    for (int i = 0; i < n; ++i) world->analytics().event(name, {{"n", i}});
  }
  // Frames as the game runs them, a few milliseconds apart, until `done` or about 5 s.
  template <class F>
  void runUntil(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      world->step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string received(std::size_t from = 0) const {
    std::string all;
    const auto requests = server.requests("/diary?key=s3cret");
    for (std::size_t i = from; i < requests.size(); ++i) all += requests[i].body;
    return all;
  }

  fs::path dir_;
  test::HttpServer server;
  std::unique_ptr<World> world;
};

TEST(UploadAddress, HttpsAnywhereAndPlainHttpOnlyOnThisMachine) {
  struct Case {
    const char* url;
    const char* refused;  // empty: taken
  };
  for (const Case& c : {
           Case{"https://diary.example.org/in?key=1", ""},
           Case{"HTTPS://diary.example.org:8443/", ""},
           Case{"http://127.0.0.1:8080/in", ""},
           Case{"http://127.9.0.1/in", ""},
           Case{"http://localhost:99/in", ""},
           Case{"http://[::1]:99/in", ""},
           Case{"", "empty"},
           Case{"http://diary.example.org/in", "plain http"},
           Case{"http://10.0.0.2/in", "plain http"},
           Case{"http://127.0.0.1.example.org/", "plain http"},
           Case{"http://[::ffff:10.0.0.2]/", "plain http"},
           Case{"http://127.0.0.1@diary.example.org/", "user name"},
           Case{"https://me:pw@diary.example.org/", "user name"},
           Case{"ftp://diary.example.org/", "only https"},
           Case{"file:///tmp/diary", "no host"},
           Case{"https://diary.example.org/a b", "space"},
           Case{"https:///in", "no host"},
       }) {
    const std::string why = AnalyticsUpload::refusal(c.url);
    if (*c.refused == '\0')
      EXPECT_EQ(why, "") << c.url;
    else
      EXPECT_THAT(why, HasSubstr(c.refused)) << c.url;
  }
}

TEST_F(UploadTest, NothingLeavesUnlessAnEndpointIsSetAnalyticsIsOnAndAGrownUpAgreed) {
  struct Case {
    const char* what;
    bool configure;
    bool consent;
    bool analyticsOff;
    bool sent;
  };
  int hits = 0;
  for (const Case& c : {Case{"the shipped settings", false, true, false, false},
                        Case{"no answer to the diary question", true, false, false, false},
                        Case{"analytics off", true, true, true, false},
                        Case{"all three", true, true, false, true}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "config");
    start(c.configure ? url() : "");
    EXPECT_EQ(upload().configured(), c.configure);
    if (c.analyticsOff) {
      ParentSettings::Values v = world->parentSettings().values();
      v.analyticsOff = true;
      world->parentSettings().set(v);
      world->analytics().setEnabled(true);  // lines of an earlier run, before the parent chose
      record(3);
      world->analytics().setEnabled(false);
    } else {
      record(3);
    }
    const std::string lines = readFile(file());
    upload().setConsent(c.consent);
    if (c.sent)
      runUntil([&] { return upload().linesSent() > 0; });
    else
      world->stepFrames(90);  // past the second between tries
    EXPECT_EQ(world->web().inFlight(), 0u);
    const int now = server.hits("/diary?key=s3cret");
    EXPECT_EQ(now - hits, c.sent ? 1 : 0);
    if (c.sent) {
      EXPECT_EQ(received(static_cast<std::size_t>(hits)), lines);
      EXPECT_FALSE(fs::exists(file())) << "sent lines are not sent again";
      EXPECT_FALSE(fs::exists(sending()));
    } else {
      EXPECT_EQ(readFile(file()), lines) << "the lines stay where they were";
    }
    hits = now;
  }
}

TEST_F(UploadTest, ARefusedEndpointIsLoggedByItsHostAloneAndNeverReached) {
  start("http://192.0.2.1/diary?key=s3cret");
  EXPECT_FALSE(upload().configured());
  EXPECT_TRUE(world->log().contains("analytics upload: http://192.0.2.1 refused: plain http"));
  EXPECT_FALSE(world->log().contains("s3cret"));
  record(2);
  upload().setConsent(true);
  world->stepFrames(5);
  EXPECT_EQ(world->web().inFlight(), 0u);
}

// Lines move in batches of whole lines; a batch the server refused is sent again, one it took
// never is, and a restart carries on where the last batch ended. Lines written meanwhile follow.
TEST_F(UploadTest, EveryLineArrivesOnceInOrderAcrossAFailureAndARestart) {
  server.route("/diary?key=s3cret", {503, "busy"});
  start(url(), 1024);
  record(40);
  const std::string first = readFile(file());
  ASSERT_GT(first.size(), 2048u);
  upload().setConsent(true);
  runUntil([&] { return server.hits("/diary?key=s3cret") > 0 && !upload().sending(); });
  EXPECT_TRUE(world->log().contains("analytics upload to http://127.0.0.1:"));
  EXPECT_TRUE(world->log().contains("HTTP 503; the lines wait for the next try"));
  EXPECT_FALSE(world->log().contains("s3cret"));
  EXPECT_EQ(upload().linesSent(), 0u);

  const auto refused = server.requests("/diary?key=s3cret").size();
  server.route("/diary?key=s3cret", {200, "thanks"});
  runUntil([&] { return upload().linesSent() > 0; });
  // The frame that ended the first good batch started the next one, which has not yet reached
  // the server: the game quits here.
  const auto firstBatch = upload().linesSent();
  EXPECT_LT(firstBatch, 40u);
  start(url(), 1024);
  record(5, "after");
  const std::string second = readFile(file());
  upload().setConsent(true);
  runUntil([&] { return !fs::exists(sending()) && !fs::exists(file()); });
  const auto requests = server.requests("/diary?key=s3cret");
  for (std::size_t i = refused; i < requests.size(); ++i) {
    EXPECT_LE(requests[i].body.size(), 1024u);
    EXPECT_EQ(requests[i].body.back(), '\n') << "whole lines only";
  }
  EXPECT_EQ(received(refused), first + second);
}

// A line that cannot be sent (a last line a full disk cut short) is left out; the rest goes.
TEST_F(UploadTest, ABrokenLineDoesNotHoldBackTheOthers) {
  start(url(), 1024);
  record(3);
  const std::string lines = readFile(file());
  fs::remove(file());
  std::ofstream(sending(), std::ios::binary) << std::string(3000, 'x') << "\n" << lines << "{\"ti";
  record(2, "later");
  const std::string later = readFile(file());
  upload().setConsent(true);
  runUntil([&] { return !fs::exists(sending()) && !fs::exists(file()); });
  EXPECT_EQ(received(), lines + later);
  EXPECT_TRUE(world->log().contains("a broken or overlong line of 3001 bytes is left out"));
}

}  // namespace
}  // namespace engine
