/*
 * Pins the order in which findContentDir picks a folder: the one given as its first argument, then
 * the installed one if it holds rooms, then the source tree, and the installed path again when
 * nothing exists. The fixture lays out empty folders under a temporary root, and each test adds or
 * removes what its case needs.
 */
#include "engine/core/content_dir.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A prefix as `cmake --install` lays it out, and a build tree's content folder beside it.
class ContentDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "prefix/bin");
    fs::create_directories(root() / "source/content/rooms");
  }
  fs::path root() const { return tmp_.dir(); }
  fs::path program() const { return root() / "prefix/bin/sunny-hospital"; }
  fs::path installed() const { return root() / "prefix/share/sunny-hospital"; }
  fs::path source() const { return root() / "source/content"; }

  test::TempContent tmp_;
};

TEST_F(ContentDirTest, InstalledContentBesideTheProgramWinsOverTheSourceTree) {
  fs::create_directories(installed() / "rooms");
  EXPECT_EQ(findContentDir("", program(), source()), installed());
}

TEST_F(ContentDirTest, TheBuildTreeFallsBackToTheSourceTree) {
  // share/sunny-hospital without rooms (a half-removed install) does not count either.
  fs::create_directories(installed());
  // The first call has no installed folder beside the program; the second has one, but it lacks
  // rooms.
  EXPECT_EQ(findContentDir("", root() / "build/sunny-hospital", source()), source());
  EXPECT_EQ(findContentDir("", program(), source()), source());
}

TEST_F(ContentDirTest, TheVariableOverridesEvenAFolderWithoutRooms) {
  fs::create_directories(installed() / "rooms");
  // This path is not created by the test, so the override is returned without having to exist.
  EXPECT_EQ(findContentDir("/elsewhere/content", program(), source()), "/elsewhere/content");
}

TEST_F(ContentDirTest, WithNoContentAnywhereTheInstalledPlaceIsNamed) {
  fs::remove_all(source());
  EXPECT_EQ(findContentDir("", program(), source()), installed());
}

TEST(ProgramFile, IsTheRunningProgram) {
  const fs::path self = programFile("ignored");
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(fs::exists(self));
}

}  // namespace
}  // namespace engine
