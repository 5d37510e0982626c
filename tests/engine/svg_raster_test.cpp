#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/picture_prep.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/svg_raster.h"

using namespace engine;

namespace {

std::string contentSvg(const std::string& name) {
  std::ifstream in(std::filesystem::path(SUNNY_SOURCE_DIR) / "content/sprites" / name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The picture's pixels, row by row without padding.
std::vector<std::uint32_t> pixelsOf(const SDL_Surface& s) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h));
  for (int y = 0; y < s.h; ++y)
    std::memcpy(
        out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.w),
        static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch,
        static_cast<std::size_t>(s.w) * 4);
  return out;
}

// Rasterised with `bands` bands, each on a thread of its own when `threads`.
sdl::SurfacePtr banded(const std::string& document, int w, int h, int bands, bool threads) {
  std::unique_ptr<SvgRaster> raster = SvgRaster::parse(document, w, h, bands);
  if (!raster) return nullptr;
  EXPECT_EQ(raster->bands(), bands);
  if (threads) {
    std::vector<std::thread> running;
    for (int i = 0; i < bands; ++i)
      running.emplace_back([&] {
        if (const auto band = raster->claim()) raster->rasterise(*band);
      });
    for (auto& t : running) t.join();
  } else {
    raster->rasteriseAll();
  }
  EXPECT_TRUE(raster->finished());
  return raster->takeSurface();
}

// SDL_image's own loader, in the pixel layout the pictures are kept in.
sdl::SurfacePtr sdlImage(const std::string& document, int w, int h) {
  sdl::RwPtr rw(SDL_RWFromConstMem(document.data(), static_cast<int>(document.size())));
  sdl::SurfacePtr loaded(IMG_LoadSizedSVG_RW(rw.get(), w, h));
  if (!loaded) return nullptr;
  return sdl::SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace

// A picture made in bands is the picture made whole, pixel for pixel, and both are what SDL_image
// makes of the same file: rooms' backgrounds (opaque, some with strokes crossing every band), a
// person with transparent edges (defringed across band edges), at the sizes drawn, at odd ones,
// and at sizes with fewer rows than bands.
TEST(SvgRaster, BandsMakeThePixelsOfTheWholePictureAndOfSdlImage) {
  const std::string files[] = {"reception/background.svg", "splash/background.svg",
                               "cafeteria/background.svg", "characters/women3/sit.svg"};
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1280, 720}, {1000, 563}, {37, 23}, {9, 5}, {1, 1}};
  for (const auto& file : files) {
    const std::string document = contentSvg(file);
    ASSERT_FALSE(document.empty()) << file;
    for (const Size size : sizes) {
      const std::string at = file + " at " + std::to_string(size.w) + "x" + std::to_string(size.h);
      const sdl::SurfacePtr whole = banded(document, size.w, size.h, 1, false);
      ASSERT_TRUE(whole) << at;
      const sdl::SurfacePtr library = sdlImage(document, size.w, size.h);
      ASSERT_TRUE(library) << at;
      ASSERT_EQ(whole->w, library->w) << at;
      ASSERT_EQ(whole->h, library->h) << at;
      EXPECT_TRUE(pixelsOf(*whole) == pixelsOf(*library)) << at << ": not SDL_image's pixels";
      const std::vector<std::uint32_t> reference = pixelsOf(*whole);
      for (const int bands : {2, 7, 16, SvgRaster::bandsFor(size.w, size.h)}) {
        const sdl::SurfacePtr made = banded(document, size.w, size.h, bands, bands == 7);
        ASSERT_TRUE(made) << at << " in " << bands;
        ASSERT_EQ(made->w, whole->w);
        ASSERT_EQ(made->h, whole->h);
        const std::vector<std::uint32_t> pixels = pixelsOf(*made);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != reference[i];
        EXPECT_EQ(differ, 0u) << at << " in " << bands << " bands";
      }
    }
  }
}

// What cannot be parsed or has no size gives no picture, as SDL_image gives none.
TEST(SvgRaster, ADocumentWithoutAPictureGivesNone) {
  for (const std::string& document :
       {std::string(), std::string("not an svg"), std::string("<svg></svg>")})
    EXPECT_EQ(SvgRaster::parse(document, 64, 64), nullptr) << document;
  EXPECT_EQ(SvgRaster::parse(R"(<svg width="10" height="10"/>)", 0, 64), nullptr);
}

// Gradients of any number of stops (the fuzzer found one of a single stop read past its stops):
// one stop is its colour throughout, none paints nothing, two blend from one to the other.
TEST(SvgRaster, AGradientOfOneStopOrNoneIsDrawnWithinItsStops) {
  const auto square = [](const std::string& stops) {
    return R"x(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="16">)x"
           R"x(<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="64" y2="0">)x" +
           stops +
           R"x(</linearGradient></defs><rect width="64" height="16" fill="url(#g)"/></svg>)x";
  };
  const std::string red = R"(<stop offset="0" stop-color="#ff0000"/>)";
  const std::string blue = R"(<stop offset="1" stop-color="#0000ff"/>)";
  const auto pixels = [&](const std::string& stops) {
    const sdl::SurfacePtr s = banded(square(stops), 64, 16, 1, false);
    return s ? pixelsOf(*s) : std::vector<std::uint32_t>{};
  };
  const auto channel = [](std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; };

  for (std::uint32_t p : pixels(red)) ASSERT_EQ(p, 0xFFFF0000u);
  const std::vector<std::uint32_t> none = pixels("");
  ASSERT_FALSE(none.empty());
  for (std::uint32_t p : none) ASSERT_EQ(channel(p, 24), 0u);
  const std::vector<std::uint32_t> both = pixels(red + blue);
  ASSERT_EQ(both.size(), 64u * 16u);
  const std::uint32_t left = both[8 * 64 + 1], right = both[8 * 64 + 62];
  EXPECT_EQ(channel(left, 24), 255u);
  EXPECT_GT(channel(left, 16), 200u);
  EXPECT_LT(channel(left, 0), 60u);
  EXPECT_GT(channel(right, 0), 200u);
  EXPECT_LT(channel(right, 16), 60u);
}

// Found by the picture fuzzer and the monkey run, each a fault only the sanitizers show: a url(
// never closed read past the text; an edge all but level stepped further in fixed point than an
// int holds, and one steep and far out of the picture stepped past it; an arc to a point too far
// to hold divided itself a NaN number of times.
TEST(SvgRaster, ShapesTheRasteriserMisreadAreMadeWithinBounds) {
  for (const std::string& shape :
       {std::string(R"(<path d="M10 10 L50 10 L30 30 Z" fill="url(#nowhere"/>)"),
        std::string(R"(<path d="M0 10.19999 L64 10.20001 L64 20 L0 20 Z" fill="#123456"/>)"),
        std::string(R"(<path d="M0 0 L64 16" stroke="#000" stroke-width="1e30" )"
                    R"(stroke-linecap="round" stroke-linejoin="round"/>)"),
        std::string(R"(<path d="M8 4 A4 4 0 1 1 8 4777777777777777777777777777777777777 Z"/>)"),
        std::string(R"(<path d="M0 0 L623333331 12 L0 16 Z" fill="#ef5a5a"/>)")}) {
    const std::string document =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="16">)" + shape + "</svg>";
    EXPECT_TRUE(banded(document, 64, 16, 1, false)) << shape;
  }
}

// A large picture is cut into bands; one of a few rows is not.
TEST(SvgRaster, OnlyLargePicturesAreCutIntoBands) {
  EXPECT_GT(SvgRaster::bandsFor(1280, 720), 6);
  EXPECT_LE(SvgRaster::bandsFor(1920, 1080), 16);
  EXPECT_EQ(SvgRaster::bandsFor(128, 128), 1);
  EXPECT_EQ(SvgRaster::bandsFor(4096, 15), 1);
}

// A large picture made by the workers, in bands, while the drawing thread waits for it and joins
// in: whole, and the same as made on one thread.
TEST(PicturePreparer, ALargePictureIsMadeInBandsByWorkersAndTheWaitingThread) {
  PictureJob job;
  job.document = contentSvg("reception/background.svg");
  job.width = 1280;
  job.height = 720;
  const PicturePixels alone = makePicturePixels(job);
  ASSERT_TRUE(alone.surface);
  PicturePreparer preparer(std::size_t{64} << 20, 3);
  for (int round = 0; round < 3; ++round) {
    const std::string key = "background " + std::to_string(round);
    preparer.add(key, job);
    // Taken at once (often still queued: made here, the workers helping) or after a moment (in
    // the workers' hands: this thread rasterises bands while it waits).
    if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto made = preparer.take(key);
    const PicturePixels pixels = made ? std::move(*made) : preparer.make(job);
    ASSERT_TRUE(pixels.surface) << round;
    EXPECT_TRUE(pixelsOf(*pixels.surface) == pixelsOf(*alone.surface)) << round;
    EXPECT_EQ(pixels.opaque, alone.opaque);
  }
  EXPECT_TRUE(alone.opaque) << "the background covers every pixel";
  EXPECT_EQ(preparer.pending(), 0);
}
