#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/picture_prep.h"
#include "engine/render/sprite_cache.h"
#include "test_support.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A cache file as the game writes it: the header, then `w` x `h` pixels.
std::string cacheFile(std::uint32_t version, std::uint32_t w, std::uint32_t h) {
  std::string bytes = "SHPX";
  const auto put = [&bytes](auto v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(version);
  put(w);
  put(h);
  put(std::uint64_t{1});  // the document's hash
  put(w);
  put(h);
  bytes.append(std::size_t{w} * h * 4, '\x7f');
  return bytes;
}

// Sets a file's last use (access time) and write time, in seconds before now.
void age(const fs::path& file, std::int64_t usedAgo, std::int64_t writtenAgo) {
  const std::int64_t now = std::time(nullptr);
  const timespec times[2] = {{static_cast<time_t>(now - usedAgo), 0},
                             {static_cast<time_t>(now - writtenAgo), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

void writeSquare(const test::TempContent& content) {
  content.write("sprites/square.svg",
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                R"(<rect width="100" height="100" fill="#ff0000"/></svg>)");
}

// A software renderer drawing into a small picture, for a sprite cache on its own.
struct Offscreen {
  sdl::SurfacePtr target{SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
  sdl::RendererPtr renderer{target ? SDL_CreateSoftwareRenderer(target.get()) : nullptr};
};

std::int64_t usedAt(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  return st.st_atim.tv_sec;
}

class PictureCachePruning : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(cache);
    fs::create_directories(outside);
  }
  fs::path write(const std::string& name, const std::string& bytes, std::int64_t usedAgo,
                 std::int64_t writtenAgo) {
    const fs::path file = cache / name;
    std::ofstream(file, std::ios::binary) << bytes;
    age(file, usedAgo, writtenAgo);
    return file;
  }
  CachePruned prune(std::uintmax_t budget, std::int64_t keepSince) {
    std::atomic<bool> stop = false;
    return prunePictureCache(cache, budget, keepSince, stop);
  }

  test::TempContent content;
  const fs::path cache = content.dir() / "cache/pictures";
  const fs::path outside = content.dir() / "elsewhere";
  const std::string picture = cacheFile(2, 16, 16);  // 1056 bytes
};

constexpr std::int64_t kDay = 24 * 60 * 60;

// What the build cannot read goes whatever the budget; what it reads goes least recently used
// first, down to the budget, never what the running game has used; what is not the cache's own is
// never touched.
TEST_F(PictureCachePruning, RemovesWhatCannotBeReadThenTheLeastRecentlyUsed) {
  const std::int64_t start = std::time(nullptr) - 60;  // this run began a minute ago
  const struct {
    const char* name;
    std::string bytes;
    std::int64_t usedAgo, writtenAgo;
    bool stays;
  } files[] = {
      {"00000000000000a1.px", cacheFile(1, 16, 16), 10, 10, false},    // an older format
      {"00000000000000a2.px", picture.substr(0, 500), 10, 10, false},  // cut short
      {"00000000000000a3.px", picture + "x", 10, 10, false},           // longer than its pixels
      {"00000000000000b1.px", picture, 9 * kDay, 9 * kDay, false},     // the oldest use
      {"00000000000000b2.px", picture, 2 * kDay, 30 * kDay, false},    // read two days ago
      {"00000000000000b3.px", picture, kDay, kDay, true},              // fits in the budget
      {"00000000000000b4.px", picture, 5 * kDay, 10, true},            // written this run
      {"00000000000000b5.px", picture, 10, 40 * kDay, true},           // read this run
      {"00000000000000c1.px.tmp12-34", picture, 2 * kDay, 2 * kDay, false},  // left by a crash
      {"00000000000000c2.px.tmp12-35", picture, 5, 5, true},  // another run is writing it
      {"notes.txt", "not a picture", 9 * kDay, 9 * kDay, true},
      {"00000000000000d1.png", picture, 9 * kDay, 9 * kDay, true},
  };
  for (const auto& f : files) write(f.name, f.bytes, f.usedAgo, f.writtenAgo);
  // A link to a picture outside, and a folder of pictures inside: neither is followed.
  const fs::path target = outside / "00000000000000e1.px";
  std::ofstream(target, std::ios::binary) << cacheFile(1, 4, 4);
  fs::create_symlink(target, cache / "00000000000000e1.px");
  fs::create_directories(cache / "00000000000000e2.px");
  std::ofstream(cache / "00000000000000e2.px/00000000000000e3.px", std::ios::binary)
      << cacheFile(1, 4, 4);

  const CachePruned pruned = prune(3 * picture.size(), start);
  for (const auto& f : files) EXPECT_EQ(fs::exists(cache / f.name), f.stays) << f.name;
  EXPECT_EQ(pruned.removed, 6);
  EXPECT_EQ(pruned.bytesKept, 3 * picture.size());
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(cache / "00000000000000e1.px"));
  EXPECT_TRUE(fs::exists(cache / "00000000000000e2.px/00000000000000e3.px"));
}

// Over budget with every file in use by this run: all stay (the next run prunes them).
TEST_F(PictureCachePruning, KeepsWhatThisRunUsesAndCopesWithNoFolder) {
  const fs::path read = write("00000000000000a1.px", picture, 5, kDay);
  const fs::path written = write("00000000000000a2.px", picture, kDay, 5);
  EXPECT_EQ(prune(0, std::time(nullptr) - 60).removed, 0);
  EXPECT_TRUE(fs::exists(read) && fs::exists(written));

  // The cache folder itself a link (to a folder of pictures elsewhere): not pruned.
  write("00000000000000a3.px", cacheFile(1, 2, 2), kDay, kDay);
  const fs::path real = content.dir() / "real";
  fs::rename(cache, real);
  fs::create_symlink(real, cache);
  EXPECT_EQ(prune(0, std::time(nullptr)).removed, 0);
  EXPECT_TRUE(fs::exists(real / "00000000000000a3.px"));

  fs::remove(cache);
  EXPECT_EQ(prune(0, std::time(nullptr)).removed, 0) << "no folder: nothing to do, no fault";
}

// The game's picture cache: a read marks the file used, and once the first frame is drawn the
// folder is pruned beside it.
TEST_F(PictureCachePruning, TheGameMarksWhatItReadsAndPrunesOnceItHasDrawn) {
  writeSquare(content);
  const Offscreen screen;
  ASSERT_TRUE(screen.renderer);
  Log log;
  // Two frames drawing the square; the cache's pruning finished.
  const auto run = [&](SpriteCache& sprites) {
    sprites.setRenderer(screen.renderer.get());
    sprites.setDiskCache(cache);
    sprites.setFrame(1);
    EXPECT_TRUE(sprites.texture("svg:square.svg", {50, 50}));
    sprites.setFrame(2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sprites.diskPruned() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(sprites.diskPruned());
  };
  {
    SpriteCache first(log, content.dir() / "sprites");
    run(first);
    EXPECT_EQ(first.rasterised(), 1);
  }
  fs::path made;
  for (const auto& e : fs::directory_iterator(cache)) made = e.path();
  ASSERT_FALSE(made.empty());
  // Read an hour ago, written long before: a read now is not marked by the system itself.
  age(made, 60 * 60, 30 * kDay);
  const fs::path stale = write("00000000000000a1.px", cacheFile(1, 16, 16), 10, 10);

  SpriteCache second(log, content.dir() / "sprites");
  run(second);
  EXPECT_EQ(second.diskHits(), 1);
  EXPECT_GE(usedAt(made), std::time(nullptr) - 60) << "marked used as it was read";
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(made));
  EXPECT_EQ(second.diskPruned()->removed, 1);
}

// Pictures made at once in bands, the workers joining in with nothing queued: each one's file is
// written by a worker afterwards, and what is left unwritten when the workers stop is written
// then.
TEST_F(PictureCachePruning, PicturesMadeAtOnceHaveTheirFilesWrittenByTheWorkers) {
  PictureJob job;
  job.document = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                 R"(<circle cx="50" cy="50" r="40" fill="#00ff00"/></svg>)";
  job.documentHash = 7;
  job.writeDisk = true;
  std::vector<fs::path> written;
  {
    PicturePreparer preparer(std::size_t{64} << 20, 3);
    for (int i = 1; i <= 6; ++i) {
      job.width = job.height = 300 + i;  // large enough to be made in bands
      job.diskFile = cache / ("0000000000000" + std::to_string(100 + i) + ".px");
      written.push_back(job.diskFile);
      const PicturePixels made = preparer.make(job);
      ASSERT_TRUE(made.surface) << i;
      EXPECT_FALSE(made.fromDisk);
    }
  }
  for (const fs::path& file : written) {
    EXPECT_TRUE(fs::exists(file)) << file;
    job.width = job.height = static_cast<int>(&file - written.data()) + 301;
    job.diskFile = file;
    EXPECT_TRUE(makePicturePixels(job).fromDisk) << file;
  }
}

// A picture whose size changes (a button's pulse) is drawn from the picture it had meanwhile, and
// the new size is made on a worker: the frame on which that size holds takes it made.
TEST(PictureSizes, ASizeSeenForAFrameIsMadeAheadForTheFrameItHolds) {
  test::TempContent content;
  writeSquare(content);
  const Offscreen screen;
  ASSERT_TRUE(screen.renderer);
  Log log;
  SpriteCache sprites(log, content.dir() / "sprites");
  sprites.setRenderer(screen.renderer.get());
  sprites.setFrame(1);
  const SpriteTexture first = sprites.texture("svg:square.svg", {50, 50});
  ASSERT_TRUE(first);
  sprites.setFrame(2);
  EXPECT_EQ(sprites.texture("svg:square.svg", {56, 56}).texture, first.texture) << "stands in";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sprites.preparing() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  sprites.setFrame(3);
  const SpriteTexture held = sprites.texture("svg:square.svg", {56, 56});
  ASSERT_TRUE(held);
  EXPECT_NE(held.texture, first.texture);
  int w = 0, h = 0;
  SDL_QueryTexture(held.texture, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 56);
  EXPECT_EQ(h, 56);
  EXPECT_EQ(sprites.rasterised(), 2);
  EXPECT_EQ(sprites.madeAhead(), 1) << "the held size was made by a worker";
}

}  // namespace
