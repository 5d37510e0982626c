/*
 * Checks that writeFileWhole either puts the complete new text in place or leaves the target
 * alone. The caller passes a callback that writes to whatever path it is handed, and the tests
 * then look at the content, the kind of the target and the list of names in the folder, where a
 * leftover temporary file would show. Regular files and links are replaced, while a fifo is
 * refused unless SpecialTarget::WriteInPlace is given.
 */
#include "engine/store/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeText(const fs::path& to, const std::string& text, std::string& why) {
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  // The text may still sit in the stream's buffer, so the flush must come before the check for a
  // write error to be seen.
  out << text;
  out.flush();
  if (!out) why = "cannot write " + to.string();
  return static_cast<bool>(out);
}

class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in the string it is given, so the pattern has to be modifiable,
    // and it holds the real folder name only after the call.
    std::string pattern = (fs::path(::testing::TempDir()) / "file-write-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool write(const fs::path& file, const std::string& text, std::string& why,
             SpecialTarget special = SpecialTarget::Refuse) {
    return writeFileWhole(
        file,
        [&text](const fs::path& to, std::string& error) { return writeText(to, text, error); }, why,
        special);
  }
  // Directory order is unspecified, so the names are sorted to compare with a fixed list.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(FileWriteTest, RegularFilesAreReplacedWholeAndLinksFollowed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // makes "out" (and what it points to)
    fs::path written;                               // where the text lands, in the folder
    std::vector<std::string> after;                 // the folder afterwards: no temporary file
  };
  const std::vector<Case> cases = {
      {"a new file", [](const fs::path&) {}, "out", {"out"}},
      {"a regular file",
       [](const fs::path& d) { std::ofstream(d / "out") << "old old old"; },
       "out",
       {"out"}},
      {"a link to a file",
       [](const fs::path& d) {
         std::ofstream(d / "real") << "old";
         fs::create_symlink("real", d / "out");
       },
       "real",
       {"out", "real"}},
      {"a link to a link to nothing yet",
       [](const fs::path& d) {
         // The links are out -> middle -> real, and real does not exist. The write has to follow
         // both and create real, leaving the two links as they are.
         fs::create_symlink("middle", d / "out");
         fs::create_symlink("real", d / "middle");
       },
       "real",
       {"middle", "out", "real"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder keeps files of the previous case out of names().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(dir_);
    std::string why;
    ASSERT_TRUE(write(dir_ / "out", "new", why)) << why;
    EXPECT_EQ(readAll(dir_ / c.written), "new");
    EXPECT_EQ(readAll(dir_ / "out"), "new");
    EXPECT_EQ(fs::is_symlink(dir_ / "out"), c.written != "out");  // a link stays a link
    EXPECT_EQ(names(), c.after);
  }
}

TEST_F(FileWriteTest, FifoIsWrittenInPlaceOrRefusedButNeverReplaced) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::string why;
  EXPECT_FALSE(write(fifo, "text", why));
  EXPECT_THAT(why, HasSubstr("not a regular file"));
  EXPECT_TRUE(fs::is_fifo(fifo));

  // Opening a fifo blocks until the other end is opened too, so the reader needs its own thread.
  // It returns once the writer closes its end.
  auto reader = std::async(std::launch::async, [&fifo] { return readAll(fifo); });
  ASSERT_TRUE(write(fifo, "through the pipe", why, SpecialTarget::WriteInPlace)) << why;
  EXPECT_EQ(reader.get(), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

TEST_F(FileWriteTest, FailuresLeaveTheTargetAsItWas) {
  fs::create_directories(dir_ / "folder");
  std::string why;
  // WriteInPlace lifts the refusal for a fifo, not for a folder.
  EXPECT_FALSE(write(dir_ / "folder", "x", why, SpecialTarget::WriteInPlace));
  EXPECT_THAT(why, HasSubstr("is a folder"));

  std::ofstream(dir_ / "kept") << "as it was";
  // The callback leaves half a text behind and then fails. The target keeps its content because
  // the callback was handed another path, and its error text comes back unchanged.
  EXPECT_FALSE(writeFileWhole(
      dir_ / "kept",
      [](const fs::path& to, std::string& error) {
        std::ofstream(to) << "half";
        error = "the disk is full";
        return false;
      },
      why));
  EXPECT_EQ(why, "the disk is full");
  EXPECT_EQ(readAll(dir_ / "kept"), "as it was");
  EXPECT_EQ(names(), (std::vector<std::string>{"folder", "kept"}));

  // The link points to itself, so following it never reaches a file. The write must give up with
  // an error that names the link.
  fs::create_symlink("loop", dir_ / "loop");
  EXPECT_FALSE(write(dir_ / "loop", "x", why));
  EXPECT_THAT(why, HasSubstr(dir_.string() + "/loop"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop"));
}

}  // namespace
}  // namespace engine
