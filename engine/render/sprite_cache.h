#pragma once

// Loads sprites by source and keeps their textures, one per source and pixel size.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/render/picture_prep.h"
#include "engine/render/sdl_handles.h"

namespace engine {

// A sprite source taken apart: "svg:reception/chair.svg" -> {Svg, "reception/chair.svg"}.
// "gif:<frame>:<absolute path>" is one frame of an animated GIF (see AnimatedImage).
struct SpriteSource {
  enum class Kind { Svg, Png, Jpg, Emoji, File, Gif };
  Kind kind = Kind::Svg;
  std::string value;  // a path below content/sprites, a glyph, or an absolute path
  int frame = 0;      // a GIF's frame
};
// The source of one frame of a GIF file.
std::string gifFrameSource(const std::filesystem::path& file, int frame);
// Null with `error` set when the source is malformed or its path leaves the sprites folder.
std::optional<SpriteSource> parseSpriteSource(std::string_view source, std::string& error);
// The root element's start tag (without the closing '>'), if the document has one.
std::optional<std::string> svgRootTag(std::string_view document);
// The width and height attributes of an SVG document's root (plain or px numbers, else viewBox).
std::optional<Vec2> svgDeclaredSize(std::string_view document);
// The pixel size a vector picture of `native` size is rasterised at to be drawn at `wanted` output
// pixels: its own shape scaled to cover the drawn size, in whole pixels, so that a picture drawn at
// its own proportions is copied one to one (sharp, and the software renderer's unscaled path).
Vec2 rasterSize(Vec2 native, Vec2 wanted);

// A sprite's texture as the drawing needs it: opaque ones are copied without blending.
struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  bool opaque = false;  // every pixel fully covered
  explicit operator bool() const { return texture != nullptr; }
};

class SpriteCache {
 public:
  SpriteCache(Log& log, std::filesystem::path spritesDir);
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;
  ~SpriteCache();

  // Textures belong to one renderer: changing it drops them all.
  void setRenderer(SDL_Renderer* renderer);
  // Rasterised vector pictures are kept between runs in `dir` (made when first written to), keyed
  // by the SVG's text, the pixel size and the renderer; empty: every run rasterises afresh. Once
  // the first frame is drawn, a thread of its own prunes the folder to `budget` bytes (see
  // prunePictureCache).
  void setDiskCache(std::filesystem::path dir, std::uintmax_t budget = kDiskCacheBudget) {
    diskDir_ = std::move(dir);
    diskBudget_ = budget;
  }
  static constexpr std::uintmax_t kDiskCacheBudget = std::uintmax_t{256} << 20;
  // What pruning the disk cache did, once it has finished.
  std::optional<CachePruned> diskPruned() const;
  // Pictures taken from the disk cache and rasterised so far (for tests and benches).
  int diskHits() const { return diskHits_; }
  int rasterised() const { return rasterised_; }
  // Of those, the ones made ahead (see prepare) before they were drawn.
  int madeAhead() const { return madeAhead_; }
  void setFrame(std::uint64_t frame);

  // The sprite's own size in reference pixels; (0, 0) when it cannot load (logged once).
  Vec2 nativeSize(const std::string& source);
  // A texture to draw the sprite at `pixels` output pixels; null when it cannot load. A vector
  // picture is rasterised at each size it keeps being drawn at; while its size changes from frame
  // to frame (a tween) the nearest picture already made stands in for it, and the size just seen
  // is made on a worker, to be taken on the next frame if the size holds.
  SpriteTexture texture(const std::string& source, Vec2 pixels);
  // The picture texture() will want for drawing the sprite at `pixels` is made ahead on a worker
  // thread (vector pictures only: the others load quickly), so that drawing it later does not
  // wait on the rasteriser. Drawing it before it is made waits for the worker only if the
  // worker has it in hand; otherwise it is made at once, as without this.
  void prepare(const std::string& source, Vec2 pixels);
  // Pictures asked for by prepare() and not made yet.
  int preparing() const;

  int count() const { return count_; }
  // Drops textures not used in the last `frames` frames.
  void dropUnused(std::uint64_t frames);

 private:
  struct Entry {
    int width = 0;  // zero for raster pictures: one texture at their own size
    int height = 0;
    sdl::TexturePtr texture;
    bool opaque = false;
    std::uint64_t lastUsed = 0;
  };
  // A size asked for but not made yet: made when it is asked for again on a later frame.
  struct Wanted {
    int width = 0;
    int height = 0;
    std::uint64_t frame = 0;
  };
  struct Source {
    SpriteSource parsed;
    bool failed = false;
    Vec2 size;
    std::string document;            // an SVG's text, rasterised at each size it is drawn at
    sdl::SurfacePtr pending;         // a raster picture loaded before there was a renderer
    std::uint64_t documentHash = 0;  // of `document`, for the disk cache; 0 until needed
    std::vector<Entry> textures;     // a few sizes at most: searched in place
    std::vector<Wanted> wanted;
    // Downloaded files change under the same name: looked at again once a frame.
    std::filesystem::file_time_type written;
    std::uintmax_t bytes = 0;
    std::uint64_t checkedFrame = 0;
  };

  Source& load(const std::string& source);
  bool changedOnDisk(Source& s);
  // A picture that cannot be shown; `refused` when the fault is in the picture or its name (the
  // run's exit code says so), not in this machine (no emoji font, no memory for a texture).
  void fail(Source& s, const std::string& source, const std::string& what, bool refused = true);
  sdl::SurfacePtr loadRaster(Source& s, const std::string& source);
  sdl::SurfacePtr renderEmoji(Source& s, const std::string& source);
  SpriteTexture make(Source& s, const std::string& source, int width, int height);
  PictureJob job(Source& s, int width, int height);
  // Asks the workers for the picture at (w, h); `behind` all they have to make already.
  void ahead(Source& s, const std::string& source, int w, int h, bool behind = false);
  // A size no longer wanted: not made, or not kept made, for it.
  void forget(const std::string& source, const Wanted& size);
  static std::string preparedKey(const std::string& source, int width, int height);
  PicturePixels rasterise(Source& s, const std::string& source, int width, int height);
  std::filesystem::path diskFile(Source& s, int width, int height) const;
  static SpriteTexture use(Entry& e, std::uint64_t frame);
  // The texture nearest in size to (width, height), if one is within a factor of two.
  static Entry* nearest(Source& s, int width, int height);

  Log& log_;
  std::filesystem::path spritesDir_;
  SDL_Renderer* renderer_ = nullptr;
  std::uint64_t frame_ = 0;
  sdl::FontPtr emojiFont_;
  bool emojiFontTried_ = false;
  std::unordered_map<std::string, Source> sources_;
  int count_ = 0;  // textures in all sources
  std::filesystem::path diskDir_;
  std::string rendererName_;
  bool diskFailed_ = false;  // a write failed once: no more tries this run
  int diskHits_ = 0;
  int rasterised_ = 0;
  int madeAhead_ = 0;
  std::unique_ptr<PicturePreparer> preparer_;  // made at the first prepare()
  std::uintmax_t diskBudget_ = kDiskCacheBudget;
  // Files used since this run began are kept however full the cache is.
  std::int64_t started_ = 0;
  CachePruned pruned_;                   // written by the pruner before it sets pruneDone_
  std::atomic<bool> pruneDone_ = false;  // pruned_ is final
  std::atomic<bool> pruneStop_ = false;  // the cache is going: the pruner stops
  bool pruneTried_ = false;
  bool pruneLogged_ = false;
  std::thread pruner_;  // last: joined first
};

}  // namespace engine
