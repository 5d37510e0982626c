#include "engine/render/sprite_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace engine {

namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int kEmojiStrike = 109;  // the colour font is a bitmap font with this one size
constexpr int kMaxTexture = 4096;

// Decodes the first code point of a UTF-8 string (0 when malformed).
Uint32 firstCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || s.size() < static_cast<std::size_t>(extra) + 1) return 0;
  Uint32 cp = c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (b(static_cast<std::size_t>(i)) & 0x3F);
  return cp;
}

std::string sdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

}  // namespace

std::optional<SpriteSource> parseSpriteSource(std::string_view source, std::string& error) {
  static const std::pair<const char*, SpriteSource::Kind> kinds[] = {
      {"svg:", SpriteSource::Kind::Svg},   {"png:", SpriteSource::Kind::Png},
      {"jpg:", SpriteSource::Kind::Jpg},   {"emoji:", SpriteSource::Kind::Emoji},
      {"file:", SpriteSource::Kind::File},
  };
  for (const auto& [prefix, kind] : kinds) {
    const std::string_view p(prefix);
    if (source.substr(0, p.size()) != p) continue;
    SpriteSource out{kind, std::string(source.substr(p.size()))};
    if (out.value.empty()) {
      error = "nothing after '" + std::string(p) + "'";
      return std::nullopt;
    }
    if (kind == SpriteSource::Kind::Emoji) return out;
    const std::filesystem::path path(out.value);
    if (kind == SpriteSource::Kind::File) {
      if (!path.is_absolute()) {
        error = "a file: sprite needs an absolute path";
        return std::nullopt;
      }
      return out;
    }
    // Content sprites stay inside the sprites folder.
    if (path.is_absolute() || path.has_root_name()) {
      error = "the path must be relative to the sprites folder";
      return std::nullopt;
    }
    for (const auto& part : path) {
      if (part == "..") {
        error = "the path must not contain '..'";
        return std::nullopt;
      }
    }
    return out;
  }
  error = "unknown kind (expected svg:, png:, jpg:, emoji: or file:)";
  return std::nullopt;
}

std::optional<std::string> svgRootTag(std::string_view document) {
  const auto start = document.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  const auto end = document.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(document.substr(start, end - start));
}

std::optional<Vec2> svgDeclaredSize(std::string_view document) {
  const auto root = svgRootTag(document);
  if (!root) return std::nullopt;
  const std::string& tag = *root;
  const auto attribute = [&](const char* name) -> std::optional<std::string> {
    const std::regex re(std::string(R"(\s)") + name + R"rx(\s*=\s*["']([^"']*)["'])rx");
    std::smatch m;
    if (!std::regex_search(tag, m, re)) return std::nullopt;
    return m[1].str();
  };
  const auto length = [](const std::string& v) -> std::optional<float> {
    static const std::regex re(R"(\s*([0-9]*\.?[0-9]+)\s*(px)?\s*)");
    std::smatch m;
    if (!std::regex_match(v, m, re)) return std::nullopt;  // other units: let the parser decide
    return std::stof(m[1].str());
  };
  const auto w = attribute("width"), h = attribute("height");
  if (w && h) {
    const auto fw = length(*w), fh = length(*h);
    if (fw && fh && *fw > 0.0f && *fh > 0.0f) return Vec2{*fw, *fh};
    return std::nullopt;
  }
  if (const auto box = attribute("viewBox")) {
    std::string text = *box;
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream in(text);
    float x = 0, y = 0, bw = 0, bh = 0;
    if (in >> x >> y >> bw >> bh && bw > 0.0f && bh > 0.0f) return Vec2{bw, bh};
  }
  return std::nullopt;
}

Vec2 rasterSize(Vec2 native, Vec2 wanted, float outputScale) {
  if (native.x <= 0.0f || native.y <= 0.0f || !(outputScale > 0.0f)) return {};
  const Vec2 base = native * outputScale;
  const float factor = std::max(wanted.x / base.x, wanted.y / base.y);
  if (!(factor > 0.0f)) return {};
  // Rounded up to the next quarter octave, so the texture is never blown up much; a size within
  // 1% of a step takes that step (the drawing snaps it to whole pixels).
  int step = static_cast<int>(std::ceil(4.0f * std::log2(factor) - 0.06f));
  const float longest = std::max(base.x, base.y);
  while (step > -64 && longest * std::exp2(static_cast<float>(step) / 4.0f) > kMaxTexture) --step;
  const float s = std::exp2(static_cast<float>(step) / 4.0f);
  return {std::max(1.0f, std::round(base.x * s)), std::max(1.0f, std::round(base.y * s))};
}

SpriteCache::SpriteCache(Log& log, std::filesystem::path spritesDir)
    : log_(log), spritesDir_(std::move(spritesDir)) {}

SpriteCache::~SpriteCache() = default;

void SpriteCache::setRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  textures_.clear();
  renderer_ = renderer;
}

void SpriteCache::fail(Source& s, const std::string& source, const std::string& what) {
  if (s.failed) return;
  s.failed = true;
  s.pending.reset();
  log_.error("sprite '" + source + "': " + what);
}

SpriteCache::Source& SpriteCache::load(const std::string& source) {
  if (auto it = sources_.find(source); it != sources_.end()) return it->second;
  Source& s = sources_[source];
  std::string error;
  auto parsed = parseSpriteSource(source, error);
  if (!parsed) {
    fail(s, source, error);
    return s;
  }
  s.parsed = *parsed;
  if (s.parsed.kind == SpriteSource::Kind::Svg) {
    const auto file = spritesDir_ / s.parsed.value;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      fail(s, source, "cannot read " + file.string());
      return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    s.document = text.str();
    const auto root = svgRootTag(s.document);
    if (auto size = svgDeclaredSize(s.document)) {
      s.size = *size;
    } else if (!root || root->find("width") == std::string::npos) {
      // Checked here: the rasteriser leaks what it parsed when it finds no size.
      fail(s, source,
           "not a readable SVG (" + file.string() +
               "): " + (root ? "the <svg> element declares no size" : "no <svg> element"));
      return s;
    } else {
      // A size in other units than pixels: the rasteriser's own idea of the native size.
      sdl::RwPtr rw(SDL_RWFromConstMem(s.document.data(), static_cast<int>(s.document.size())));
      sdl::SurfacePtr probe(rw ? IMG_LoadSVG_RW(rw.get()) : nullptr);
      if (!probe) {
        fail(s, source, "not a readable SVG (" + file.string() + "): " + sdlError());
        return s;
      }
      s.size = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
    }
    return s;
  }
  sdl::SurfacePtr surface =
      s.parsed.kind == SpriteSource::Kind::Emoji ? renderEmoji(s, source) : loadRaster(s, source);
  if (!surface) return s;
  s.size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
  s.pending = std::move(surface);
  return s;
}

sdl::SurfacePtr SpriteCache::loadRaster(Source& s, const std::string& source) {
  const bool content = s.parsed.kind != SpriteSource::Kind::File;
  const auto file = content ? spritesDir_ / s.parsed.value : std::filesystem::path(s.parsed.value);
  sdl::RwPtr rw(SDL_RWFromFile(file.string().c_str(), "rb"));
  if (!rw) {
    fail(s, source, "cannot read " + file.string());
    return nullptr;
  }
  const char* type = nullptr;
  if (s.parsed.kind == SpriteSource::Kind::Png) {
    type = "PNG";
  } else if (s.parsed.kind == SpriteSource::Kind::Jpg) {
    type = "JPG";
  } else if (IMG_isPNG(rw.get())) {
    type = "PNG";
  } else if (IMG_isJPG(rw.get())) {
    type = "JPG";
  } else {
    // Downloaded pictures are decoded only as the two formats we expect.
    fail(s, source, file.string() + " is neither PNG nor JPEG");
    return nullptr;
  }
  sdl::SurfacePtr surface(IMG_LoadTyped_RW(rw.get(), 0, type));
  if (!surface) {
    fail(s, source, "cannot decode " + file.string() + ": " + sdlError());
    return nullptr;
  }
  return surface;
}

sdl::SurfacePtr SpriteCache::renderEmoji(Source& s, const std::string& source) {
  if (!emojiFontTried_) {
    emojiFontTried_ = true;
    emojiFont_.reset(TTF_OpenFont(kEmojiFont, kEmojiStrike));
    if (!emojiFont_)
      log_.error(std::string("emoji font ") + kEmojiFont + " cannot be opened: " + sdlError());
  }
  if (!emojiFont_) {
    fail(s, source, "no emoji font");
    return nullptr;
  }
  const Uint32 cp = firstCodePoint(s.parsed.value);
  if (cp == 0 || !TTF_GlyphIsProvided32(emojiFont_.get(), cp)) {
    fail(s, source, "the emoji font has no such glyph");
    return nullptr;
  }
  sdl::SurfacePtr surface(TTF_RenderUTF8_Blended(emojiFont_.get(), s.parsed.value.c_str(),
                                                 SDL_Color{255, 255, 255, 255}));
  if (!surface) fail(s, source, "cannot render the glyph: " + sdlError());
  return surface;
}

Vec2 SpriteCache::nativeSize(const std::string& source) {
  const Source& s = load(source);
  return s.failed ? Vec2{} : s.size;
}

SDL_Texture* SpriteCache::upload(Key key, sdl::SurfacePtr surface) {
  // One pixel layout throughout: the software renderer's fast blending needs it.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    sdl::SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (converted) surface = std::move(converted);
  }
  sdl::TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  Entry& e = textures_[std::move(key)];
  e.texture = std::move(texture);
  e.lastUsed = frame_;
  return e.texture.get();
}

SDL_Texture* SpriteCache::texture(const std::string& source, Vec2 pixels) {
  if (!renderer_) return nullptr;
  Source& s = load(source);
  if (s.failed) return nullptr;
  Key key{source, 0, 0};
  if (s.parsed.kind == SpriteSource::Kind::Svg) {
    const Vec2 size = rasterSize(s.size, pixels, outputScale_);
    if (size.x <= 0.0f) return nullptr;
    key.width = static_cast<int>(size.x);
    key.height = static_cast<int>(size.y);
  }
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture.get();
  }
  sdl::SurfacePtr surface;
  if (s.parsed.kind == SpriteSource::Kind::Svg) {
    sdl::RwPtr rw(SDL_RWFromConstMem(s.document.data(), static_cast<int>(s.document.size())));
    surface.reset(rw ? IMG_LoadSizedSVG_RW(rw.get(), key.width, key.height) : nullptr);
  } else if (s.pending) {
    surface = std::move(s.pending);
  } else {
    surface =
        s.parsed.kind == SpriteSource::Kind::Emoji ? renderEmoji(s, source) : loadRaster(s, source);
  }
  if (!surface) {
    fail(s, source, "cannot rasterise: " + sdlError());
    return nullptr;
  }
  SDL_Texture* t = upload(std::move(key), std::move(surface));
  if (!t) fail(s, source, "cannot make a texture: " + sdlError());
  return t;
}

void SpriteCache::dropUnused(std::uint64_t frames) {
  std::erase_if(textures_, [&](const auto& kv) { return kv.second.lastUsed + frames < frame_; });
}

}  // namespace engine
