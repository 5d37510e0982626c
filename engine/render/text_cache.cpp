/*
 * Draws each distinct string once as a white texture and hands the same texture back while its
 * text, size, weight, wrap width and alignment stay the same. render() looks in index_ first, and
 * on a miss goes through font(), an SDL_ttf surface and a new texture. entries_ owns the textures
 * in order of use while index_ holds iterators into that list, so the two must change together.
 * Nothing is rendered until setRenderer() has been given a renderer, and the frame number from
 * setFrame() is the clock by which dropUnused() measures age.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {

constexpr std::size_t kMaxTexts = 96;
constexpr std::size_t kMaxFonts = 24;

// The rounded font first, then a plain one that every Debian desktop has.
const char* const kRegularFonts[] = {
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
    "/usr/share/fonts/truetype/comic-neue/ComicNeue-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
const char* const kBoldFonts[] = {
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
    "/usr/share/fonts/truetype/comic-neue/ComicNeue-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

template <std::size_t N>
std::string firstExisting(const char* const (&files)[N]) {
  std::error_code ec;
  for (const char* f : files)
    if (std::filesystem::is_regular_file(f, ec)) return f;
  return {};
}

}  // namespace

TextCache::TextCache(Log& log) : log_(log) {}

TextCache::~TextCache() = default;

void TextCache::setRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  // Textures belong to the renderer that made them and cannot be drawn by another. Fonts do not
  // depend on it, so fonts_ stays.
  index_.clear();
  entries_.clear();
  renderer_ = renderer;
}

TTF_Font* TextCache::font(int size, bool bold) {
  if (!fontsSearched_) {
    fontsSearched_ = true;
    fontFiles_[0] = firstExisting(kRegularFonts);
    fontFiles_[1] = firstExisting(kBoldFonts);
    // Each weight stands in for the other, so regular is empty after these two lines only when
    // neither was found.
    if (fontFiles_[0].empty()) fontFiles_[0] = fontFiles_[1];
    if (fontFiles_[1].empty()) fontFiles_[1] = fontFiles_[0];
    if (fontFiles_[0].empty())
      log_.error("text: no font found (install fonts-comic-neue or fonts-dejavu-core)");
  }
  const std::string& file = fontFiles_[bold ? 1 : 0];
  if (file.empty()) return nullptr;
  const auto key = std::make_pair(bold, size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  // Emptying the map closes every font, so a pointer returned earlier is good only until the next
  // call.
  if (fonts_.size() >= kMaxFonts) fonts_.clear();  // a text whose size is tweened
  sdl::FontPtr f(TTF_OpenFont(file.c_str(), size));
  if (!f) {
    log_.error("text: cannot open font " + file + ": " + SDL_GetError());
    // With the path gone, later calls for this weight return null early and the error is not
    // logged every frame. It is cleared after the message because `file` refers to this same
    // string.
    fontFiles_[bold ? 1 : 0].clear();
    return nullptr;
  }
  return fonts_.emplace(key, std::move(f)).first->second.get();
}

TextCache::Rendered TextCache::render(const std::string& text, int pixelSize, bool bold,
                                      int wrapWidth, Align align) {
  if (!renderer_ || text.empty() || pixelSize <= 0) return {};
  if (auto it = index_.find(KeyView{text, pixelSize, bold, wrapWidth, align}); it != index_.end()) {
    // splice relinks the node without moving the entry, so the iterator held in index_ stays
    // valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->lastUsed = frame_;
    return {it->second->texture.get(), it->second->width, it->second->height};
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  // Alignment is a setting of the font, which texts share, so it is set before each rendering.
  TTF_SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  sdl::SurfacePtr surface(
      TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth)));
  if (!surface) return {};
  // One pixel layout throughout: the software renderer's fast blending needs it.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    sdl::SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (converted) surface = std::move(converted);
  }
  sdl::TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!texture) return {};
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  // The back is the entry unused for longest. Its index key goes first, since it is looked up by
  // the key stored in that entry.
  if (entries_.size() >= kMaxTexts) {
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  Key key{text, pixelSize, bold, wrapWidth, align};
  // The entry copies the key before the next line moves it into the index, so the order matters.
  entries_.push_front({key, std::move(texture), surface->w, surface->h, frame_});
  index_[std::move(key)] = entries_.begin();
  return {entries_.front().texture.get(), entries_.front().width, entries_.front().height};
}

void TextCache::dropUnused(std::uint64_t frames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // With `frames` 60, a text last used in frame 100 is kept in frame 160 and dropped in 161.
    // Adding on the left avoids an unsigned subtraction that would wrap in the first frames.
    if (it->lastUsed + frames < frame_) {
      index_.erase(it->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
