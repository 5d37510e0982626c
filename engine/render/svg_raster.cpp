#include "engine/render/svg_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The rasteriser's own code, as SDL_image builds it (which gives SDL's names to the same C
// library functions), warnings of its own left alone.
#define SDLCALL
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wfloat-equal"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define NANOSVG_IMPLEMENTATION
#include "engine/render/nanosvg/nanosvg.h"
#define NANOSVGRAST_IMPLEMENTATION
#include "engine/render/nanosvg/nanosvgrast.h"
#pragma GCC diagnostic pop
#undef SDLCALL

namespace engine {

namespace {

struct RasterizerDeleter {
  void operator()(NSVGrasterizer* r) const { nsvgDeleteRasterizer(r); }
};

}  // namespace

std::unique_ptr<SvgRaster> SvgRaster::parse(std::string_view document, int width, int height,
                                            int bands) {
  if (width <= 0 || height <= 0) return nullptr;
  // The parser writes into the text it reads.
  std::string text(document);
  std::unique_ptr<SvgRaster> out(new SvgRaster());
  out->image_.reset(nsvgParse(text.data(), "px", 96.0f));
  if (!out->image_ || !(out->image_->width > 0.0f) || !(out->image_->height > 0.0f)) return nullptr;
  // SDL_image's sized loader: the picture fitted inside the size asked for, rounded up.
  const float scale = std::min(static_cast<float>(width) / out->image_->width,
                               static_cast<float>(height) / out->image_->height);
  const float w = std::ceil(out->image_->width * scale), h = std::ceil(out->image_->height * scale);
  if (!(w >= 1.0f && h >= 1.0f && w <= 16384.0f && h <= 16384.0f)) return nullptr;
  out->scale_ = scale;
  out->width_ = static_cast<int>(w);
  out->height_ = static_cast<int>(h);
  out->bands_ = bands > 0 ? bands : bandsFor(out->width_, out->height_);
  out->bandsLeft_ = out->bands_;
  out->rgba_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(out->width_) *
                                                   static_cast<std::size_t>(out->height_) * 4]);
  out->out_.reset(
      SDL_CreateRGBSurfaceWithFormat(0, out->width_, out->height_, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!out->rgba_ || !out->out_) return nullptr;
  return out;
}

SvgRaster::~SvgRaster() = default;

void SvgRaster::ImageDeleter::operator()(NSVGimage* image) const {
  nsvgDelete(image);
}

int SvgRaster::bandsFor(int width, int height) {
  // A band is worth a thread's while from about this many pixels: each band walks the edges of
  // every shape above it and sorts them again, which costs about as much as a few rows of filling.
  constexpr long kBandPixels = 1L << 16;
  constexpr int kMinBandRows = 16;
  constexpr int kMostBands = 16;
  const long byArea = static_cast<long>(width) * height / kBandPixels;
  return static_cast<int>(std::clamp(std::min(byArea, static_cast<long>(height / kMinBandRows)), 1L,
                                     static_cast<long>(kMostBands)));
}

int SvgRaster::rowOf(int band) const {
  return static_cast<int>(static_cast<long>(band) * height_ / bands_);
}

std::optional<int> SvgRaster::claim() {
  const int band = nextBand_.fetch_add(1, std::memory_order_relaxed);
  if (band >= bands_) return std::nullopt;
  return band;
}

void SvgRaster::rasteriseAll() {
  while (const auto band = claim()) rasterise(*band);
}

void SvgRaster::rasterise(int band) {
  const int begin = rowOf(band), end = rowOf(band + 1);
  const int stride = width_ * 4;
  if (begin < end && !failed_.load(std::memory_order_relaxed)) {
    std::unique_ptr<NSVGrasterizer, RasterizerDeleter> r(nsvgCreateRasterizer());
    if (!r || !nsvgRasterizeRows(r.get(), image_.get(), 0.0f, 0.0f, scale_, rgba_.get(), width_,
                                 height_, stride, begin, end))
      failed_ = true;
    // The rows whose neighbours are all in this band are finished here, the band's edges once
    // every band is made.
    else if (end - begin > 2 && !finishRows(begin + 1, end - 1))
      opaque_.store(false, std::memory_order_relaxed);
  }
  if (bandsLeft_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (!failed_) {
    for (int b = 0; b < bands_; ++b) {
      const int first = rowOf(b), last = rowOf(b + 1) - 1;
      if (first > last) continue;
      if (!finishRows(first, first + 1)) opaque_.store(false, std::memory_order_relaxed);
      if (last > first && !finishRows(last, last + 1))
        opaque_.store(false, std::memory_order_relaxed);
    }
  }
  if (failed_) out_.reset();
  rgba_.reset();
  finished_.store(true, std::memory_order_release);
}

bool SvgRaster::finishRows(int rowBegin, int rowEnd) {
  // nsvg__unpremultiplyAlpha's two passes in one, written to another buffer so that rows can be
  // finished in any order: a transparent pixel takes the mean colour of its neighbours that are
  // not (each unpremultiplied), with the rasteriser's own limits (it never looks at the first
  // column or row), and keeps its own colour when it has none.
  const int w = width_, h = height_;
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  const auto colour = [](const std::uint8_t* p, int c) {
    const int a = p[3];
    return a != 0 ? static_cast<std::uint8_t>(p[c] * 255 / a) : p[c];
  };
  bool opaque = true;
  for (int y = rowBegin; y < rowEnd; ++y) {
    const std::uint8_t* row = rgba_.get() + static_cast<std::size_t>(y) * stride;
    auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out_->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * out_->pitch);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      const std::uint32_t a = p[3];
      if (a == 0xFF) {  // most pixels: no division to undo, no neighbour to look at
        dst[x] = 0xFF000000u | static_cast<std::uint32_t>(p[0]) << 16 |
                 static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        continue;
      }
      opaque = false;
      int rgb[3] = {colour(p, 0), colour(p, 1), colour(p, 2)};
      if (a == 0) {
        int sum[3] = {}, n = 0;
        const auto add = [&](const std::uint8_t* q) {
          if (q[3] == 0) return;
          for (int c = 0; c < 3; ++c) sum[c] += colour(q, c);
          ++n;
        };
        if (x - 1 > 0) add(p - 4);
        if (x + 1 < w) add(p + 4);
        if (y - 1 > 0) add(p - stride);
        if (y + 1 < h) add(p + stride);
        if (n > 0)
          for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>(sum[c] / n);
      }
      dst[x] = a << 24 | static_cast<std::uint32_t>(rgb[0]) << 16 |
               static_cast<std::uint32_t>(rgb[1]) << 8 | static_cast<std::uint32_t>(rgb[2]);
    }
  }
  return opaque;
}

}  // namespace engine
