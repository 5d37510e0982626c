#pragma once

// Loads sprites by source and keeps their textures, one per source and pixel size.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/render/sdl_handles.h"

namespace engine {

// A sprite source taken apart: "svg:reception/chair.svg" -> {Svg, "reception/chair.svg"}.
struct SpriteSource {
  enum class Kind { Svg, Png, Jpg, Emoji, File };
  Kind kind = Kind::Svg;
  std::string value;  // a path below content/sprites, a glyph, or an absolute path
};
// Null with `error` set when the source is malformed or its path leaves the sprites folder.
std::optional<SpriteSource> parseSpriteSource(std::string_view source, std::string& error);
// The root element's start tag (without the closing '>'), if the document has one.
std::optional<std::string> svgRootTag(std::string_view document);
// The width and height attributes of an SVG document's root (plain or px numbers, else viewBox).
std::optional<Vec2> svgDeclaredSize(std::string_view document);
// The vector rasterisation step: sizes come in quarter octaves of the native size at the output
// scale, so a sprite that grows or shrinks through a tween builds a handful of textures, not one
// per frame, and a sprite drawn at its own size gets a texture of exactly its drawn size.
// Returns the pixel size to rasterise at for drawing at `wanted` pixels.
Vec2 rasterSize(Vec2 native, Vec2 wanted, float outputScale = 1.0f);

class SpriteCache {
 public:
  SpriteCache(Log& log, std::filesystem::path spritesDir);
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;
  ~SpriteCache();

  // Textures belong to one renderer: changing it drops them all.
  void setRenderer(SDL_Renderer* renderer);
  void setFrame(std::uint64_t frame) { frame_ = frame; }
  // Output pixels per reference pixel: vector sprites are rasterised in steps from it.
  void setOutputScale(float scale) { outputScale_ = scale; }

  // The sprite's own size in reference pixels; (0, 0) when it cannot load (logged once).
  Vec2 nativeSize(const std::string& source);
  // A texture to draw the sprite at about `pixels` output pixels; null when it cannot load.
  SDL_Texture* texture(const std::string& source, Vec2 pixels);

  int count() const { return static_cast<int>(textures_.size()); }
  // Drops textures not used in the last `frames` frames.
  void dropUnused(std::uint64_t frames);

 private:
  struct Source {
    SpriteSource parsed;
    bool failed = false;
    Vec2 size;
    std::string document;     // an SVG's text, rasterised at each size it is drawn at
    sdl::SurfacePtr pending;  // a raster picture loaded before there was a renderer
  };
  struct Key {
    std::string source;
    int width = 0;  // zero for raster pictures: one texture at their own size
    int height = 0;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    sdl::TexturePtr texture;
    std::uint64_t lastUsed = 0;
  };

  Source& load(const std::string& source);
  void fail(Source& s, const std::string& source, const std::string& what);
  sdl::SurfacePtr loadRaster(Source& s, const std::string& source);
  sdl::SurfacePtr renderEmoji(Source& s, const std::string& source);
  SDL_Texture* upload(Key key, sdl::SurfacePtr surface);

  Log& log_;
  std::filesystem::path spritesDir_;
  SDL_Renderer* renderer_ = nullptr;
  std::uint64_t frame_ = 0;
  float outputScale_ = 1.0f;
  sdl::FontPtr emojiFont_;
  bool emojiFontTried_ = false;
  std::unordered_map<std::string, Source> sources_;
  std::map<Key, Entry> textures_;
};

}  // namespace engine
