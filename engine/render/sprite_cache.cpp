#include "engine/render/sprite_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/render/gif_image.h"
#include "engine/render/picture_check.h"
#include "engine/render/picture_prep.h"
#include "engine/render/svg_raster.h"

namespace engine {

namespace {

constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
constexpr int kEmojiStrike = 109;  // the colour font is a bitmap font with this one size
constexpr int kMaxTexture = 4096;
// Pictures made ahead and not drawn yet: a few rooms' worth at full HD.
constexpr std::size_t kMaxPreparedBytes = std::size_t{128} << 20;
// A size a picture is drawn at for one frame (maybe one step of a tween) is made ahead up to this
// size: what a button's pulse or a panel's pop goes through.
constexpr int kMostPixelsAhead = 512 * 512;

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

constexpr int kMaxRasterSide = 16384;
constexpr std::uintmax_t kMaxSvgBytes = 16u << 20;

std::string sdlError() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

}  // namespace

std::optional<SpriteSource> parseSpriteSource(std::string_view source, std::string& error) {
  static const std::pair<const char*, SpriteSource::Kind> kinds[] = {
      {"svg:", SpriteSource::Kind::Svg},   {"png:", SpriteSource::Kind::Png},
      {"jpg:", SpriteSource::Kind::Jpg},   {"emoji:", SpriteSource::Kind::Emoji},
      {"file:", SpriteSource::Kind::File}, {"gif:", SpriteSource::Kind::Gif},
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
    if (kind == SpriteSource::Kind::Gif) {
      const auto colon = out.value.find(':');
      const std::string digits = out.value.substr(0, colon);
      if (colon == std::string::npos || digits.empty() || digits.size() > 4 ||
          digits.find_first_not_of("0123456789") != std::string::npos) {
        error = "a gif: sprite is gif:<frame>:<absolute path>";
        return std::nullopt;
      }
      out.frame = std::stoi(digits);
      out.value = out.value.substr(colon + 1);
    }
    const std::filesystem::path path(out.value);
    if (kind == SpriteSource::Kind::File || kind == SpriteSource::Kind::Gif) {
      if (!path.is_absolute()) {
        error = "a " + std::string(p) + " sprite needs an absolute path";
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

std::string gifFrameSource(const std::filesystem::path& file, int frame) {
  return "gif:" + std::to_string(frame) + ":" + file.string();
}

namespace {

// A picture's own size beyond this is a broken file, not a drawing.
constexpr float kMaxSvgSide = 16384.0f;

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A finite number at the start of `text` (after spaces), which is then advanced past it.
std::optional<float> leadingNumber(std::string_view& text) {
  // No spaces before it and one sign at most: the rasteriser reads no number otherwise, and
  // would take the size for 0.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  const std::string_view digits =
      !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() ||
      !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return std::nullopt;  // from_chars would also take "inf" and "nan"
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;  // out of range, or no number
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return v;
}

bool usableSide(float v) {
  return v > 0.0f && v <= kMaxSvgSide;
}

// A length in pixels (96 to the inch, as the rasteriser counts): a number with an absolute unit.
std::optional<float> svgLength(std::string_view text) {
  const auto v = leadingNumber(text);
  if (!v) return std::nullopt;
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  static const std::pair<std::string_view, float> units[] = {{"", 1.0f},
                                                             {"px", 1.0f},
                                                             {"in", 96.0f},
                                                             {"cm", 96.0f / 2.54f},
                                                             {"mm", 96.0f / 25.4f},
                                                             {"pt", 96.0f / 72.0f},
                                                             {"pc", 16.0f}};
  for (const auto& [unit, pixels] : units)
    if (text == unit && usableSide(*v * pixels)) return *v * pixels;
  return std::nullopt;  // a relative unit (em, %) or a size no picture has
}

// The <svg> elements as the rasteriser (engine/render/nanosvg, SDL_image's parser) reads them, so
// that a size measured here is the size it finds. The text is cut into tags at '<' and '>' (a '>'
// inside a quoted value ends a tag too); declarations, comments and end tags are skipped; a tag's
// name runs to the first space; an attribute is a name, then whatever comes before the first
// quote, then the quoted value; at most 127 of them a tag.
bool isNanoSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct SvgElements {
  int count = 0;
  std::string_view firstTag;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;  // the first one's
};

SvgElements svgElements(std::string_view document) {
  SvgElements out;
  std::size_t at = 0;
  while ((at = document.find('<', at)) != std::string_view::npos) {
    const auto close = document.find('>', at + 1);
    if (close == std::string_view::npos) break;  // an unclosed tag is never read
    std::string_view tag = document.substr(at + 1, close - at - 1);
    at = close + 1;
    while (!tag.empty() && isNanoSpace(tag.front())) tag.remove_prefix(1);
    if (tag.empty() || tag.front() == '/' || tag.front() == '?' || tag.front() == '!') continue;
    std::size_t i = 0;
    while (i < tag.size() && !isNanoSpace(tag[i])) ++i;
    if (tag.substr(0, i) != "svg") continue;
    if (++out.count > 1) continue;
    out.firstTag = tag;
    while (out.attributes.size() < 127) {
      while (i < tag.size() && isNanoSpace(tag[i])) ++i;
      if (i >= tag.size() || tag[i] == '/') break;
      const auto name = i;
      while (i < tag.size() && !isNanoSpace(tag[i]) && tag[i] != '=') ++i;
      const auto nameEnd = i;
      if (i < tag.size()) ++i;
      while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
      if (i >= tag.size()) break;
      const auto value = i + 1, valueEnd = std::min(tag.find(tag[i], value), tag.size());
      out.attributes.emplace_back(tag.substr(name, nameEnd - name),
                                  tag.substr(value, valueEnd - value));
      i = valueEnd + 1;
    }
  }
  return out;
}

// Where the rasteriser's number reading stops in `s` (it reads no number at all from other text).
std::size_t nanoNumberEnd(std::string_view s) {
  std::size_t i = 0;
  auto digits = [&] {
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  };
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits();
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E') &&
      !(i + 1 < s.size() && (s[i + 1] == 'm' || s[i + 1] == 'x'))) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    digits();
  }
  return i;
}

// The rasteriser stops reading the <svg> tag at a viewBox that ends before its fourth number.
bool viewBoxCutShort(std::string_view box) {
  for (int n = 0; n < 3; ++n) {
    box.remove_prefix(nanoNumberEnd(box));
    while (!box.empty() && (isNanoSpace(box.front()) || box.front() == '%' || box.front() == ','))
      box.remove_prefix(1);
    if (box.empty()) return true;
  }
  return false;
}

// A percentage of 0 or more: of a viewport of 0 until the viewBox is read, and never below 0.
bool isPercentage(std::string_view v) {
  const auto n = leadingNumber(v);
  while (!v.empty() && isXmlSpace(v.back())) v.remove_suffix(1);
  return n && *n >= 0.0f && v == "%";
}

}  // namespace

std::optional<std::string> svgRootTag(std::string_view document) {
  const auto elements = svgElements(document);
  if (elements.count == 0) return std::nullopt;
  return std::string(elements.firstTag);
}

std::optional<Vec2> svgDeclaredSize(std::string_view document) {
  const auto elements = svgElements(document);
  // A nested <svg> would set the rasteriser's size again.
  if (elements.count != 1) return std::nullopt;
  std::optional<std::string_view> width, height, viewBox;
  for (const auto& [name, value] : elements.attributes) {
    if (name == "width") width = value;
    if (name == "height") height = value;
    if (name == "viewBox") {
      viewBox = value;
      if (viewBoxCutShort(value)) return std::nullopt;
    }
  }
  if (width && height) {
    const auto fw = svgLength(*width), fh = svgLength(*height);
    if (fw && fh) return Vec2{*fw, *fh};
  }
  // The viewBox gives the size only where width and height give none: each absent, or a
  // percentage (of a viewport the rasteriser does not have yet).
  if (!viewBox || (width && !isPercentage(*width)) || (height && !isPercentage(*height)))
    return std::nullopt;
  std::string_view box = *viewBox;
  float v[4] = {};
  for (float& n : v) {
    // Spaces and commas between the numbers (before the first, the rasteriser reads a 0).
    if (&n != v)
      while (!box.empty() && (isXmlSpace(box.front()) || box.front() == ',')) box.remove_prefix(1);
    const auto parsed = leadingNumber(box);
    if (!parsed) return std::nullopt;
    n = *parsed;
  }
  if (usableSide(v[2]) && usableSide(v[3])) return Vec2{v[2], v[3]};
  return std::nullopt;
}

Vec2 rasterSize(Vec2 native, Vec2 wanted) {
  if (native.x <= 0.0f || native.y <= 0.0f) return {};
  float factor = std::max(wanted.x / native.x, wanted.y / native.y);
  if (!(factor > 0.0f)) return {};
  factor = std::min(factor, kMaxTexture / std::max(native.x, native.y));
  return {std::max(1.0f, std::round(native.x * factor)),
          std::max(1.0f, std::round(native.y * factor))};
}

SpriteCache::SpriteCache(Log& log, std::filesystem::path spritesDir)
    : log_(log),
      spritesDir_(std::move(spritesDir)),
      started_(static_cast<std::int64_t>(std::time(nullptr))) {}

SpriteCache::~SpriteCache() {
  pruneStop_ = true;
  if (pruner_.joinable()) pruner_.join();
}

void SpriteCache::setFrame(std::uint64_t frame) {
  frame_ = frame;
  // After the first frame, and beside it: the workers meanwhile read what the room needs, and
  // the files they read are marked used before the oldest go.
  if (frame_ >= 2 && !pruneTried_ && !diskDir_.empty()) {
    pruneTried_ = true;
    try {
      pruner_ = std::thread([this, dir = diskDir_, budget = diskBudget_] {
        try {
          pruned_ = prunePictureCache(dir, budget, started_, pruneStop_);
        } catch (const std::exception&) {  // out of memory listing the folder: left as it is
        }
        pruneDone_ = true;
      });
    } catch (const std::system_error&) {  // no thread to be had: pruned another run
    }
  }
  if (!pruneLogged_ && pruneDone_) {
    pruneLogged_ = true;
    if (pruned_.removed > 0)
      log_.info("picture cache: " + std::to_string(pruned_.removed) + " files removed (" +
                std::to_string(pruned_.bytesRemoved >> 20) + " MiB), " +
                std::to_string(pruned_.bytesKept >> 20) + " MiB kept");
  }
}

std::optional<CachePruned> SpriteCache::diskPruned() const {
  if (!pruneDone_) return std::nullopt;
  return pruned_;
}

void SpriteCache::setRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  for (auto& [name, s] : sources_) {
    s.textures.clear();
    s.wanted.clear();
  }
  count_ = 0;
  renderer_ = renderer;
  SDL_RendererInfo info{};
  rendererName_ =
      renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

void SpriteCache::fail(Source& s, const std::string& source, const std::string& what,
                       bool refused) {
  if (s.failed) return;
  s.failed = true;
  s.pending.reset();
  const std::string line = "sprite '" + source + "': " + what;
  if (refused)
    log_.refuse(line);
  else
    log_.error(line);
}

bool SpriteCache::changedOnDisk(Source& s) {
  if (s.checkedFrame == frame_) return false;
  s.checkedFrame = frame_;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(s.parsed.value, ec);
  const auto bytes = ec ? 0 : std::filesystem::file_size(s.parsed.value, ec);
  if (ec) return !s.failed;  // gone
  return written != s.written || bytes != s.bytes;
}

SpriteCache::Source& SpriteCache::load(const std::string& source) {
  if (auto it = sources_.find(source); it != sources_.end()) {
    const auto kind = it->second.parsed.kind;
    if ((kind != SpriteSource::Kind::File && kind != SpriteSource::Kind::Gif) ||
        !changedOnDisk(it->second))
      return it->second;
    // A downloaded picture was replaced: its textures go and it is read again.
    count_ -= static_cast<int>(it->second.textures.size());
    sources_.erase(it);
  }
  Source& s = sources_[source];
  s.checkedFrame = frame_;
  std::string error;
  auto parsed = parseSpriteSource(source, error);
  if (!parsed) {
    fail(s, source, error);
    return s;
  }
  s.parsed = *parsed;
  if (s.parsed.kind == SpriteSource::Kind::File || s.parsed.kind == SpriteSource::Kind::Gif) {
    std::error_code ec;
    s.written = std::filesystem::last_write_time(s.parsed.value, ec);
    s.bytes = ec ? 0 : std::filesystem::file_size(s.parsed.value, ec);
  }
  if (s.parsed.kind == SpriteSource::Kind::Svg) {
    const auto file = spritesDir_ / s.parsed.value;
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(file, ec)) {
      fail(s, source, "cannot read " + file.string());
      return s;
    }
    if (const auto bytes = std::filesystem::file_size(file, ec); ec || bytes > kMaxSvgBytes) {
      fail(s, source,
           file.string() + " is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MiB");
      return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    s.document = text.str();
    // The rasteriser reads only up to a NUL byte, and so might see another document than the
    // one measured here. An SVG is text: a NUL has no place in it.
    if (const auto nul = s.document.find('\0'); nul != std::string::npos) {
      fail(s, source,
           "not a readable SVG (" + file.string() + "): a NUL byte at " + std::to_string(nul));
      return s;
    }
    // The rasteriser is given only documents whose size is known and sane: it takes the shapes'
    // extent for a size it does not find, and allocates whatever size a file declares.
    const auto size = svgDeclaredSize(s.document);
    if (!size) {
      fail(s, source,
           "not a readable SVG (" + file.string() + "): " +
               (svgRootTag(s.document)
                    ? "the <svg> element declares no usable size (width and height in px, in, "
                      "cm, mm, pt or pc, or a viewBox; each side above 0 and at most 16384)"
                    : "no <svg> element"));
      return s;
    }
    s.size = *size;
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
  if (s.parsed.kind == SpriteSource::Kind::Gif) {
    std::string error;
    const auto gif = loadGifFile(s.parsed.value, error);
    if (!gif) {
      fail(s, source, error);
      return nullptr;
    }
    const auto& frame = gif->frames[static_cast<std::size_t>(s.parsed.frame) % gif->frames.size()];
    sdl::SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, gif->width, gif->height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
      fail(s, source, "cannot make a picture: " + sdlError(), false);
      return nullptr;
    }
    for (int y = 0; y < gif->height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                  frame.rgba.data() + static_cast<std::size_t>(y) * gif->width * 4,
                  static_cast<std::size_t>(gif->width) * 4);
    return surface;
  }
  const bool content = s.parsed.kind != SpriteSource::Kind::File;
  const auto file = content ? spritesDir_ / s.parsed.value : std::filesystem::path(s.parsed.value);
  sdl::RwPtr rw(SDL_RWFromFile(file.string().c_str(), "rb"));
  if (!rw) {
    fail(s, source, "cannot read " + file.string());
    return nullptr;
  }
  // Decoded only as the format the source names (the decoder itself goes by the file's first
  // bytes, so a "png:" SVG would be drawn as an SVG), and only at a size a picture can have.
  const bool png = IMG_isPNG(rw.get()) != 0, jpg = !png && IMG_isJPG(rw.get()) != 0;
  const bool fits = s.parsed.kind == SpriteSource::Kind::Png   ? png
                    : s.parsed.kind == SpriteSource::Kind::Jpg ? jpg
                                                               : png || jpg;
  if (!fits) {
    fail(s, source,
         file.string() + (s.parsed.kind == SpriteSource::Kind::Png   ? " is not a PNG file"
                          : s.parsed.kind == SpriteSource::Kind::Jpg ? " is not a JPEG file"
                                                                     : " is neither PNG nor JPEG"));
    return nullptr;
  }
  std::string why;
  sdl::SurfacePtr surface = decodeCheckedRaster(
      rw.get(), png ? ImageFormat::Png : ImageFormat::Jpeg, kMaxRasterSide, why);
  if (!surface) {
    fail(s, source, "cannot decode " + file.string() + ": " + why);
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
    fail(s, source, "no emoji font", false);
    return nullptr;
  }
  const Uint32 cp = firstCodePoint(s.parsed.value);
  if (cp == 0 || !TTF_GlyphIsProvided32(emojiFont_.get(), cp)) {
    fail(s, source, "the emoji font has no such glyph", false);
    return nullptr;
  }
  sdl::SurfacePtr surface(TTF_RenderUTF8_Blended(emojiFont_.get(), s.parsed.value.c_str(),
                                                 SDL_Color{255, 255, 255, 255}));
  if (!surface) fail(s, source, "cannot render the glyph: " + sdlError(), false);
  return surface;
}

Vec2 SpriteCache::nativeSize(const std::string& source) {
  const Source& s = load(source);
  return s.failed ? Vec2{} : s.size;
}

SpriteTexture SpriteCache::use(Entry& e, std::uint64_t frame) {
  e.lastUsed = frame;
  return {e.texture.get(), e.opaque};
}

auto SpriteCache::nearest(Source& s, int width, int height) -> Entry* {
  Entry* best = nullptr;
  float bestOff = std::log(2.0f) + 1e-3f;
  for (Entry& e : s.textures) {
    const float off =
        std::fabs(std::log(static_cast<float>(e.width) / static_cast<float>(width))) +
        std::fabs(std::log(static_cast<float>(e.height) / static_cast<float>(height)));
    if (off < bestOff) {
      bestOff = off;
      best = &e;
    }
  }
  return best;
}

std::filesystem::path SpriteCache::diskFile(Source& s, int width, int height) const {
  // The rasteriser is in the key too: another one's pixels are never taken for its own.
  const std::string key = std::to_string(s.documentHash) + ' ' + std::to_string(width) + 'x' +
                          std::to_string(height) + ' ' + rendererName_ + ' ' +
                          std::string(kSvgRasteriser);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(fnv1a(key)));
  return diskDir_ / name;
}

PictureJob SpriteCache::job(Source& s, int width, int height) {
  PictureJob job;
  job.document = s.document;
  job.width = width;
  job.height = height;
  if (!diskDir_.empty() && !rendererName_.empty()) {
    if (s.documentHash == 0) s.documentHash = fnv1a(s.document) | 1;
    job.documentHash = s.documentHash;
    job.diskFile = diskFile(s, width, height);
    job.writeDisk = !diskFailed_;
  }
  return job;
}

std::string SpriteCache::preparedKey(const std::string& source, int width, int height) {
  return source + ' ' + std::to_string(width) + 'x' + std::to_string(height);
}

PicturePixels SpriteCache::rasterise(Source& s, const std::string& source, int width, int height) {
  std::optional<PicturePixels> made;
  if (preparer_) made = preparer_->take(preparedKey(source, width, height));
  if (!made)
    made = preparer_ ? preparer_->make(job(s, width, height))
                     : makePicturePixels(job(s, width, height));
  if (!made->surface) return {};
  ++(made->fromDisk ? diskHits_ : rasterised_);
  if (made->ahead) ++madeAhead_;
  if ((made->writeFailed || (preparer_ && preparer_->writeFailed())) && !diskFailed_) {
    diskFailed_ = true;
    log_.info("pictures are not cached on disk this run: cannot write in " + diskDir_.string());
  }
  return std::move(*made);
}

SpriteTexture SpriteCache::make(Source& s, const std::string& source, int width, int height) {
  PicturePixels made;
  if (s.parsed.kind == SpriteSource::Kind::Svg) {
    made = rasterise(s, source, width, height);
  } else {
    made.surface = s.pending                                    ? std::move(s.pending)
                   : s.parsed.kind == SpriteSource::Kind::Emoji ? renderEmoji(s, source)
                                                                : loadRaster(s, source);
    // One pixel layout throughout: the software renderer's fast blending needs it.
    if (made.surface && made.surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
      sdl::SurfacePtr converted(
          SDL_ConvertSurfaceFormat(made.surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      if (converted) made.surface = std::move(converted);
    }
    if (made.surface) made.opaque = opaqueSurface(*made.surface);
  }
  if (!made.surface) {
    fail(s, source, "cannot rasterise: " + sdlError());
    return {};
  }
  sdl::TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, made.surface.get()));
  if (!texture) {
    fail(s, source, "cannot make a texture: " + sdlError(), false);
    return {};
  }
  SDL_SetTextureBlendMode(texture.get(), made.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  Entry& e = s.textures.emplace_back();
  e.width = width;
  e.height = height;
  e.texture = std::move(texture);
  e.opaque = made.opaque;
  ++count_;
  return use(e, frame_);
}

void SpriteCache::prepare(const std::string& source, Vec2 pixels) {
  // Raster pictures and glyphs are quick to load; vector pictures are what a room waits on.
  if (!source.starts_with("svg:")) return;
  Source& s = load(source);
  if (s.failed) return;
  const Vec2 size = rasterSize(s.size, pixels);
  if (size.x <= 0.0f) return;
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  for (const Entry& e : s.textures)
    if (e.width == w && e.height == h) return;
  ahead(s, source, w, h);
}

void SpriteCache::ahead(Source& s, const std::string& source, int w, int h, bool behind) {
  if (!preparer_) preparer_ = std::make_unique<PicturePreparer>(kMaxPreparedBytes);
  preparer_->add(preparedKey(source, w, h), job(s, w, h), behind);
}

void SpriteCache::forget(const std::string& source, const Wanted& size) {
  if (preparer_) preparer_->drop(preparedKey(source, size.width, size.height));
}

int SpriteCache::preparing() const {
  return preparer_ ? preparer_->pending() : 0;
}

SpriteTexture SpriteCache::texture(const std::string& source, Vec2 pixels) {
  constexpr std::size_t kWantedKept = 8;
  if (!renderer_) return {};
  Source& s = load(source);
  if (s.failed) return {};
  if (s.parsed.kind != SpriteSource::Kind::Svg) {
    if (!s.textures.empty()) return use(s.textures.front(), frame_);
    return make(s, source, 0, 0);
  }
  const Vec2 size = rasterSize(s.size, pixels);
  if (size.x <= 0.0f) return {};
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  for (Entry& e : s.textures)
    if (e.width == w && e.height == h) return use(e, frame_);
  // A size seen for the first time may be one frame of a tween: drawn from the nearest picture
  // until the size holds.
  auto asked = std::find_if(s.wanted.begin(), s.wanted.end(),
                            [&](const Wanted& x) { return x.width == w && x.height == h; });
  const bool holds = asked != s.wanted.end() && asked->frame + 1 == frame_;
  if (!holds) {
    if (Entry* near = nearest(s, w, h)) {
      const bool seen = asked != s.wanted.end();
      if (seen) {
        asked->frame = frame_;
      } else {
        if (s.wanted.size() < kWantedKept) {
          s.wanted.reserve(kWantedKept);
          asked = s.wanted.insert(s.wanted.end(), Wanted{w, h, frame_});
        } else {
          asked =
              std::min_element(s.wanted.begin(), s.wanted.end(),
                               [](const Wanted& a, const Wanted& b) { return a.frame < b.frame; });
          forget(source, *asked);
          *asked = Wanted{w, h, frame_};
        }
      }
      // Made on a worker meanwhile: the frame on which the size holds (a tween's end, a pulse's
      // turn) takes it made, rather than rasterise it on this thread. Asked for once while the
      // size is wanted (a pulse passes the same sizes again and again). A large picture is left
      // to that frame: a zoom across the screen would keep the workers on pictures never drawn.
      if (!seen && w * h <= kMostPixelsAhead) ahead(s, source, w, h, true);
      return use(*near, frame_);
    }
  }
  if (asked != s.wanted.end()) s.wanted.erase(asked);
  return make(s, source, w, h);
}

void SpriteCache::dropUnused(std::uint64_t frames) {
  for (auto& [key, s] : sources_) {
    count_ -= static_cast<int>(
        std::erase_if(s.textures, [&](const Entry& e) { return e.lastUsed + frames < frame_; }));
    // Named apart: clang before 16 cannot capture a structured binding in a lambda.
    const auto& name = key;
    std::erase_if(s.wanted, [&](const Wanted& w) {
      if (w.frame + frames >= frame_) return false;
      forget(name, w);
      return true;
    });
  }
}

}  // namespace engine
