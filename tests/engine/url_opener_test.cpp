/*
 * Puts a small shell script in the place of the program that opens addresses and checks what
 * reaches it. The fixture points a world's UrlOpener at the script. A test then opens an address
 * directly or through the ParentalGate, answers the gate's question, and reads the file the script
 * leaves behind. The script runs as its own process, so its result is waited for. Two tests
 * outside the fixture cover a world with no program set and one whose program does not exist.
 */
#include "engine/services/url_opener.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ui/parental_gate.h"
#include "test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60.0f;

// A recorder in xdg-open's place: one line per argument it was given, and a marker that a shell
// would have created had it read the address.
class UrlOpenerTest : public ::testing::Test {
 public:
  UrlOpenerTest() {
    // Process id and test name keep tests that run in parallel processes out of each other's
    // folder.
    dir = fs::temp_directory_path() /
          ("sunny-url-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path recorder = dir / "recorder";
    // The arguments go to args.tmp and are then renamed, so args exists only once it is complete.
    // Streaming a path puts it in quotes, which keeps it one word for the shell. The temporary
    // stream closes at the semicolon; a script still open for writing could not be run.
    std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                            << (dir / "args.tmp") << "\nmv " << (dir / "args.tmp") << " "
                            << (dir / "args") << "\n";
    fs::permissions(recorder, fs::perms::owner_all);
    opener.setProgram(recorder.string());
  }
  ~UrlOpenerTest() override { fs::remove_all(dir); }

  // What the recorder was handed, once it has run (empty when it never ran).
  std::vector<std::string> recorded() {
    // Gives up after 500 waits of 10 ms, so a test that expects nothing spends at least five
    // seconds here.
    for (int i = 0; i < 500 && !fs::exists(dir / "args"); ++i) {
      world.step(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> lines;
    std::ifstream in(dir / "args");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void answerGate(bool right) {
    auto& gate = *world.system<ParentalGate>();
    world.step(kFrame);
    int answer = test::parentalGateAnswer(gate.question());
    // A failed assertion leaves only this helper; the test that called it carries on.
    ASSERT_GE(answer, 10) << gate.question();
    // The wrong answer keeps its two digits: 42 becomes 43, but 99 becomes 98, not 100.
    if (!right) answer = answer == 99 ? 98 : answer + 1;
    for (char c : std::to_string(answer)) gate.enter(c - '0');
    world.step(kFrame);
  }

  fs::path dir;
  World world;
  // Initialised from world, so it must stay declared after it.
  UrlOpener& opener = *world.system<UrlOpener>();
};

TEST_F(UrlOpenerTest, TheAddressReachesTheProgramAsOneArgumentThatNoShellReads) {
  // Everything here means something to a shell; none of it may run.
  const std::string url =
      "https://example.org/app?id=a;touch${IFS}" + (dir / "pwned").string() + "&x=$(id)|`id`'\"";
  ASSERT_TRUE(opener.open(url)) << world.log().lastError();
  // Waiting for the script first gives the check for the marker below its meaning: by then the
  // program has run.
  EXPECT_EQ(recorded(), std::vector<std::string>{url});
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_EQ(opener.opened(), std::vector<std::string>{url});
}

TEST_F(UrlOpenerTest, OnlyHttpsAddressesWithAHostAreOpened) {
  // Each address is paired with a fragment of the reason expected for it. The last is 8 + 3000 + 4
  // = 3012 characters long.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"", "empty"},
      {"http://example.org/", "only https"},
      {"file:///etc/passwd", "only https"},
      {"javascript:alert(1)", "only https"},
      {"-https://example.org", "only https"},
      {"https://example.org/a b", "space"},
      {"https://example.org/\n--help", "control"},
      {"https://example.org/\xc3\xa9", "non-ASCII"},
      {"https:///nohost", "no host"},
      {"https://exa mple.org", "space"},
      {"https://[::1", "well-formed"},
      {"https://" + std::string(3000, 'a') + ".org", "longer than 2048"},
  };
  for (const auto& [url, why] : refused) {
    SCOPED_TRACE(url.substr(0, 60));
    EXPECT_NE(UrlOpener::refusal(url).find(why), std::string::npos) << UrlOpener::refusal(url);
    EXPECT_FALSE(opener.open(url));
    EXPECT_FALSE(opener.openAfterGate(url, "store link"));
    EXPECT_FALSE(world.system<ParentalGate>()->isOpen()) << "a refused address never asks";
  }
  EXPECT_TRUE(opener.opened().empty());
  EXPECT_TRUE(recorded().empty());
  // An empty refusal means the address is accepted; the scheme's case does not matter.
  EXPECT_EQ(UrlOpener::refusal("HTTPS://Example.org/x?id=1#top"), "");
}

TEST_F(UrlOpenerTest, NothingLeavesBeforeAGrownUpAnswersTheGate) {
  const std::string url = "https://example.org/store?id=org.example.app";
  ASSERT_TRUE(opener.openAfterGate(url, "store link"));
  world.runFor(1.0);
  EXPECT_TRUE(opener.opened().empty());
  answerGate(false);
  EXPECT_TRUE(opener.opened().empty()) << "a wrong answer opens nothing";
  EXPECT_TRUE(recorded().empty());

  // The wrong answer left no args file, so what is recorded next can only come from this second
  // request.
  ASSERT_TRUE(opener.openAfterGate(url, "store link"));
  answerGate(true);
  EXPECT_EQ(recorded(), std::vector<std::string>{url});
}

TEST_F(UrlOpenerTest, AFolderOpensAsItsFileAddressOnlyWhenItIsARealFolder) {
  const fs::path folder = dir / "shared pictures";
  fs::create_directories(folder);
  std::string error;
  EXPECT_EQ(UrlOpener::folderAddress(folder, error),
            "file://" + dir.string() + "/shared%20pictures");
  // The last one does lead to a real folder, but through "..", and is refused all the same.
  for (const fs::path& bad :
       {fs::path("relative/dir"), dir / "missing", dir / "recorder", dir / ".." / dir.filename()}) {
    error.clear();
    EXPECT_EQ(UrlOpener::folderAddress(bad, error), "") << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_FALSE(opener.openFolderAfterGate(bad, "share folder")) << bad;
  }
  ASSERT_TRUE(opener.openFolderAfterGate(folder, "share folder"));
  answerGate(true);
  EXPECT_EQ(recorded(), std::vector<std::string>{"file://" + dir.string() + "/shared%20pictures"});
}

TEST(UrlOpenerHeadless, AHeadlessRunLogsTheAddressAndStartsNothing) {
  World world;
  auto& opener = *world.system<UrlOpener>();
  ASSERT_TRUE(opener.open("https://example.org/"));
  EXPECT_TRUE(
      world.log().contains("url opener: https://example.org/ (not opened in a headless run)"));
  // An address counts as opened here although no process was started.
  EXPECT_EQ(opener.opened().size(), 1u);
}

TEST(UrlOpenerMissingProgram, AProgramThatCannotStartIsLoggedAndTheGameGoesOn) {
  World world;
  auto& opener = *world.system<UrlOpener>();
  // Naming a program makes even this default world try to start it, and open() itself reports the
  // failure.
  opener.setProgram("/nonexistent/xdg-open");
  EXPECT_FALSE(opener.open("https://example.org/"));
  EXPECT_TRUE(world.log().contains("url opener: cannot start /nonexistent/xdg-open"));
}

}  // namespace
}  // namespace engine
