#pragma once

// A vector picture parsed once and rasterised in horizontal bands, which may run on several
// threads at once: a large picture (a room's background) is then not one long job on one thread.
// The rasteriser is the SVG parser and rasteriser SDL_image itself uses (engine/render/nanosvg,
// a copy), and each band's pixels are those of the whole picture made in one go.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/render/sdl_handles.h"

struct NSVGimage;

namespace engine {

// Names what makes the pixels, for the picture cache's key: pixels made another way are never
// served from a cache that another rasteriser filled.
inline constexpr std::string_view kSvgRasteriser = "nanosvg SDL2_image-2.6.3 rows";

class SvgRaster {
 public:
  // Null when `document` cannot be parsed or has no size. The picture is made at (width, height)
  // as SDL_image's sized loader makes it: scaled to fit inside, its sides rounded up. `bands` 0:
  // as many as its size is worth (see bandsFor).
  static std::unique_ptr<SvgRaster> parse(std::string_view document, int width, int height,
                                          int bands = 0);
  ~SvgRaster();
  SvgRaster(const SvgRaster&) = delete;
  SvgRaster& operator=(const SvgRaster&) = delete;

  // Bands of at least a few rows, each about as many pixels as is worth a thread's while.
  static int bandsFor(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int bands() const { return bands_; }

  // A band not yet begun, for the calling thread to rasterise; none once all are handed out.
  std::optional<int> claim();
  // Rasterises band `band` (each band once, on any thread). The thread that ends the last band
  // finishes the picture.
  void rasterise(int band);
  // All bands claimed and rasterised, the picture finished (or failed).
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Claims and rasterises every band left on the calling thread; true once finished here.
  void rasteriseAll();

  // The finished picture (ARGB8888), null when the rasteriser ran out of memory; once.
  sdl::SurfacePtr takeSurface() { return std::move(out_); }
  bool opaque() const { return opaque_.load(std::memory_order_acquire); }

 private:
  SvgRaster() = default;
  int rowOf(int band) const;
  // Unpremultiplies, defringes (as the rasteriser's own last step does) and converts rows of the
  // premultiplied RGBA picture into the output. Needs the rows above and below made.
  bool finishRows(int rowBegin, int rowEnd);

  struct ImageDeleter {
    void operator()(NSVGimage* image) const;
  };
  std::unique_ptr<NSVGimage, ImageDeleter> image_;
  float scale_ = 1.0f;
  int width_ = 0;
  int height_ = 0;
  int bands_ = 1;
  std::unique_ptr<std::uint8_t[]> rgba_;  // premultiplied, as the rasteriser leaves it
  sdl::SurfacePtr out_;
  std::atomic<int> nextBand_ = 0;
  std::atomic<int> bandsLeft_ = 0;
  std::atomic<bool> failed_ = false;
  std::atomic<bool> opaque_ = true;
  std::atomic<bool> finished_ = false;
};

}  // namespace engine
