// Drawing: the picture of the world, in draw order.
#include "engine/render/render_impl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace engine {

namespace {
constexpr std::uint64_t kSweepFrames = 600;  // textures idle this long go by themselves
constexpr float kPi = 3.14159265358979f;
// Boxes larger than this many output sizes are cut to what shows before drawing.
constexpr float kClipFactor = 4.0f;
}  // namespace

void RenderSystem::Impl::tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(t, channel(c.a));
}

// The output pixel size of a local box's full width and height.
auto RenderSystem::Impl::pixelSize(const Affine2D& m, const LocalBox& b, const View& view) -> Vec2 {
  const float ppu = view.pixelsPerUnit();
  const Vec2 ax = m.applyVector({1.0f, 0.0f}), ay = m.applyVector({0.0f, 1.0f});
  return {std::fabs(b.width()) * ax.length() * ppu, std::fabs(b.height()) * ay.length() * ppu};
}

// Draws (part of) a texture, or a plain colour when `texture` is null, over a local box of an
// object whose world matrix is `m`; turned and mirrored with the object.
void RenderSystem::Impl::drawBox(SDL_Texture* texture, const SDL_Rect* src, const Affine2D& m,
                                 const LocalBox& b, Color color, bool flipX, const View& view,
                                 const SceneObject* owner, bool opaque) {
  if (color.a <= 0.0f) return;
  Vec2 size = pixelSize(m, b, view);
  if (!(size.x >= 0.25f && size.y >= 0.25f)) return;  // also NaN
  Vec2 centre = view.toOutput(m.apply({(b.x0 + b.x1) / 2.0f, (b.y0 + b.y1) / 2.0f}));
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(size.x + size.y))
    return;
  int outW = 0, outH = 0;
  outputSize(outW, outH);
  const float reach = (size.x + size.y) / 2.0f;  // cull what is wholly off the picture
  if (centre.x + reach < 0 || centre.y + reach < 0 || centre.x - reach > outW ||
      centre.y - reach > outH)
    return;
  Vec2 axis = m.applyVector({1.0f, 0.0f});
  if (m.determinant() < 0.0f) {  // mirrored by a negative scale
    axis = axis * -1.0f;
    flipX = !flipX;
  }
  const float degrees = std::atan2(-axis.y, axis.x) * 180.0f / kPi;
  const bool turned = std::fabs(degrees) > 0.01f;
  SDL_Rect cut{};
  if (std::max(size.x, size.y) > kClipFactor * static_cast<float>(std::max(outW, outH))) {
    // Far larger than the picture (a rect of [880, -2147483649]): only the part that can show is
    // drawn, so the renderer never scales a texture to billions of pixels.
    if (!cutToOutput(texture ? texture : white.get(), src, degrees, flipX, outW, outH, size, centre,
                     cut))
      return;
    src = &cut;
  }
  const SDL_FRect dst{centre.x - size.x / 2.0f, centre.y - size.y / 2.0f, size.x, size.y};
  if (signing) {
    mix(reinterpret_cast<std::uintptr_t>(texture));
    if (src) mix((static_cast<std::uint64_t>(src->w) << 32) | static_cast<std::uint32_t>(src->h));
    for (float v : {dst.x, dst.y, dst.w, dst.h, degrees, color.r, color.g, color.b, color.a})
      mix(v);
    mix(static_cast<std::uint64_t>(flipX));
    return;
  }
  if (inspector && owner) drawn.emplace_back(owner, project(m, b, view));
  if (!texture && !turned) {
    fillBackground(nullptr);
    SDL_SetRenderDrawColor(renderer.get(), channel(color.r), channel(color.g), channel(color.b),
                           channel(color.a));
    const bool full = channel(color.a) == 255;
    if (full) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer.get(), &dst);
    if (full) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_Texture* t = texture ? texture : white.get();
  if (!t) return;
  tint(t, color);
  // An opaque picture at full strength is copied, not blended (turned, its corners are clear).
  const bool solid = opaque && texture && !turned && channel(color.a) == 255;
  if (opaque && texture)
    SDL_SetTextureBlendMode(t, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (!turned && !flipX) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    const bool exact = !src && std::fabs(size.x - static_cast<float>(tw)) < 1.0f &&
                       std::fabs(size.y - static_cast<float>(th)) < 1.0f;
    // A picture made for this size lands on whole pixels, one to one: sharp, and the software
    // renderer's fast path. Otherwise it covers the whole pixels the renderer would give it.
    const SDL_Rect at =
        exact ? SDL_Rect{static_cast<int>(std::lround(centre.x - static_cast<float>(tw) / 2.0f)),
                         static_cast<int>(std::lround(centre.y - static_cast<float>(th) / 2.0f)),
                         tw, th}
              : SDL_Rect{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                         static_cast<int>(dst.h)};
    fillBackground(exact && solid ? &at : nullptr);
    if (!src && (!exact || tinted(color)) && drawStraightCopy(t, at, color)) return;
    if (exact)
      SDL_RenderCopy(renderer.get(), t, nullptr, &at);
    else
      SDL_RenderCopyF(renderer.get(), t, src, &dst);
  } else {
    fillBackground(nullptr);
    if (src || !drawTurnedCopy(t, size, centre, degrees, flipX, color))
      SDL_RenderCopyExF(renderer.get(), t, src, &dst, degrees, nullptr,
                        flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

bool RenderSystem::Impl::tinted(Color c) {
  return (channel(c.r) & channel(c.g) & channel(c.b) & channel(c.a)) != 255;
}

// Narrows a box of `size` output pixels at `centre`, turned clockwise by `degrees`, to the part
// within the circle around the output, and `cut` to the part of the texture (or of `src`) that it
// shows. False when nothing of it shows.
bool RenderSystem::Impl::cutToOutput(SDL_Texture* t, const SDL_Rect* src, float degrees, bool flipX,
                                     int outW, int outH, Vec2& size, Vec2& centre, SDL_Rect& cut) {
  int tw = 1, th = 1;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  const SDL_Rect whole = src ? *src : SDL_Rect{0, 0, tw, th};
  const float rad = degrees * kPi / 180.0f, c = std::cos(rad), s = std::sin(rad);
  // The output's centre in the box's own frame, and a square around the circle holding it.
  const Vec2 d{static_cast<float>(outW) / 2.0f - centre.x,
               static_cast<float>(outH) / 2.0f - centre.y};
  const float lx = d.x * c + d.y * s, ly = -d.x * s + d.y * c;
  const float r = std::hypot(static_cast<float>(outW), static_cast<float>(outH)) / 2.0f + 2.0f;
  const float x0 = std::max(-size.x / 2.0f, lx - r), x1 = std::min(size.x / 2.0f, lx + r);
  const float y0 = std::max(-size.y / 2.0f, ly - r), y1 = std::min(size.y / 2.0f, ly + r);
  if (!(x0 < x1 && y0 < y1)) return false;
  float u0 = (x0 + size.x / 2.0f) / size.x, u1 = (x1 + size.x / 2.0f) / size.x;
  if (flipX) std::tie(u0, u1) = std::pair(1.0f - u1, 1.0f - u0);
  const float v0 = (y0 + size.y / 2.0f) / size.y, v1 = (y1 + size.y / 2.0f) / size.y;
  const auto texels = [](float from, float to, int start, int length, int& at, int& count) {
    const int first = std::clamp(static_cast<int>(std::floor(from * length)), 0, length - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(to * length)), first + 1, length);
    at = start + first;
    count = last - first;
  };
  texels(u0, u1, whole.x, std::max(1, whole.w), cut.x, cut.w);
  texels(v0, v1, whole.y, std::max(1, whole.h), cut.y, cut.h);
  const float mx = (x0 + x1) / 2.0f, my = (y0 + y1) / 2.0f;
  centre = {centre.x + mx * c - my * s, centre.y + mx * s + my * c};
  size = {x1 - x0, y1 - y0};
  return true;
}

// A copy of `t` made once on a target of w x h: turned by `degrees` (and mirrored) around its
// middle, or else stretched over it whole. Copied without blending into the empty target; with
// `withTint`, `t`'s colour and alpha are baked into the copy's pixels.
sdl::TexturePtr RenderSystem::Impl::makeCopy(SDL_Texture* t, int w, int h, int degrees, bool flipX,
                                             const SDL_FRect& into, bool withTint) {
  sdl::TexturePtr copy(
      SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!copy) return copy;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer.get());
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(renderer.get()) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(renderer.get(), &clip);
  SDL_SetRenderTarget(renderer.get(), copy.get());
  SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 0);
  SDL_RenderClear(renderer.get());
  SDL_BlendMode mode{};
  SDL_GetTextureBlendMode(t, &mode);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(t, &r, &g, &b);
  SDL_GetTextureAlphaMod(t, &a);
  if (!withTint) tint(t, {1, 1, 1, 1});
  if (degrees != 0 || flipX)
    SDL_RenderCopyExF(renderer.get(), t, nullptr, &into, degrees, nullptr,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  else
    SDL_RenderCopyF(renderer.get(), t, nullptr, &into);
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_SetTextureAlphaMod(t, a);
  SDL_SetRenderTarget(renderer.get(), previous);
  if (clipped) SDL_RenderSetClipRect(renderer.get(), &clip);
  SDL_SetTextureBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
  return copy;
}

auto RenderSystem::Impl::findCopy(const CopyKey& key) -> Copy* {
  const auto it = std::lower_bound(copies.begin(), copies.end(), key,
                                   [](const auto& e, const CopyKey& k) { return e.first < k; });
  return it != copies.end() && it->first == key ? &it->second : nullptr;
}

// Kept sorted in space reserved once, so that making a copy in a steady frame allocates nothing
// of the program's own.
auto RenderSystem::Impl::keepCopy(const CopyKey& key, sdl::TexturePtr texture, int w, int h)
    -> Copy& {
  const auto pixels = [](const Copy& c) { return static_cast<std::int64_t>(c.w) * c.h; };
  const std::int64_t adding = static_cast<std::int64_t>(w) * h;
  if (copies.capacity() < kMaxCopies) copies.reserve(kMaxCopies);
  while (!copies.empty() && (copies.size() >= kMaxCopies || copyPixels + adding > kMaxCopyPixels)) {
    auto oldest = std::min_element(copies.begin(), copies.end(), [](const auto& x, const auto& y) {
      return x.second.usedAt < y.second.usedAt;
    });
    copyPixels -= pixels(oldest->second);
    copies.erase(oldest);
  }
  const auto at = std::lower_bound(copies.begin(), copies.end(), key,
                                   [](const auto& e, const CopyKey& k) { return e.first < k; });
  copyPixels += adding;
  return copies.insert(at, {key, Copy{std::move(texture), w, h, 0}})->second;
}

// Draws `t` turned through a cached, already turned copy; false when it cannot (then the caller
// turns it on the fly).
bool RenderSystem::Impl::drawTurnedCopy(SDL_Texture* t, Vec2 size, Vec2 centre, float degrees,
                                        bool flipX, Color color) {
  if (!softwareRenderer || size.x > kMaxCopySide || size.y > kMaxCopySide) return false;
  const int w = std::max(1, static_cast<int>(std::lround(size.x)));
  const int h = std::max(1, static_cast<int>(std::lround(size.y)));
  const int whole = static_cast<int>(std::lround(degrees)) % 360;
  const CopyKey key{t, w, h, whole < 0 ? whole + 360 : whole, flipX, false, 0};
  Copy* entry = findCopy(key);
  if (!entry) {
    const double r = key.degrees * kPi / 180.0;
    const int tw =
        static_cast<int>(std::ceil(std::fabs(w * std::cos(r)) + std::fabs(h * std::sin(r))));
    const int th =
        static_cast<int>(std::ceil(std::fabs(w * std::sin(r)) + std::fabs(h * std::cos(r))));
    const SDL_FRect into{(tw - w) / 2.0f, (th - h) / 2.0f, static_cast<float>(w),
                         static_cast<float>(h)};
    // Tinted when drawn: a turning picture is seldom also fading.
    sdl::TexturePtr copy = makeCopy(t, tw, th, key.degrees, flipX, into, false);
    if (!copy) return false;
    entry = &keepCopy(key, std::move(copy), tw, th);
  }
  entry->usedAt = world.time().frameCount;
  tint(entry->texture.get(), color);
  const SDL_Rect at{static_cast<int>(std::lround(centre.x - entry->w / 2.0f)),
                    static_cast<int>(std::lround(centre.y - entry->h / 2.0f)), entry->w, entry->h};
  SDL_RenderCopy(renderer.get(), entry->texture.get(), nullptr, &at);
  return true;
}

// Draws `t` over `at` through a cached copy of exactly that size with its tint baked in: the
// software renderer otherwise stretches a picture through temporary ones on every draw, and
// blends tinted pixels several times slower than plain ones. A copy is made once a picture is
// drawn so on two frames running (not for each frame of a tween); false while there is none
// (then the caller draws `t` itself).
bool RenderSystem::Impl::drawStraightCopy(SDL_Texture* t, const SDL_Rect& at, Color color) {
  if (!softwareRenderer || at.w < 1 || at.h < 1 || at.w > kMaxCopySide || at.h > kMaxCopySide)
    return false;
  const std::uint32_t tintKey = (static_cast<std::uint32_t>(channel(color.r)) << 24) |
                                (static_cast<std::uint32_t>(channel(color.g)) << 16) |
                                (static_cast<std::uint32_t>(channel(color.b)) << 8) |
                                channel(color.a);
  const CopyKey key{t, at.w, at.h, 0, false, true, tintKey};
  Copy* entry = findCopy(key);
  if (!entry) {
    // Asked for on the frame before too: the picture holds this size and tint.
    if (askedFrame != framesDrawn) {
      if (askedFrame + 1 == framesDrawn)
        askedBefore.swap(askedNow);
      else
        askedBefore.clear();
      askedNow.clear();
      askedFrame = framesDrawn;
    }
    if (std::find(askedBefore.begin(), askedBefore.end(), key) == askedBefore.end()) {
      // Kept within what was reserved, so that a steady frame allocates nothing.
      if (askedNow.capacity() == 0) {
        askedNow.reserve(kAskedKept);
        askedBefore.reserve(kAskedKept);
      }
      if (askedNow.size() < kAskedKept) askedNow.push_back(key);
      return false;
    }
    const SDL_FRect into{0.0f, 0.0f, static_cast<float>(at.w), static_cast<float>(at.h)};
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    sdl::TexturePtr copy;
    if ((tw != at.w || th != at.h) && tinted(color)) {
      // Stretched first, then tinted: the renderer stretches a tinted picture that way, and
      // tinting while stretching would change its soft edges.
      sdl::TexturePtr stretched = makeCopy(t, at.w, at.h, 0, false, into, false);
      if (!stretched) return false;
      tint(stretched.get(), color);
      copy = makeCopy(stretched.get(), at.w, at.h, 0, false, into, true);
    } else {
      copy = makeCopy(t, at.w, at.h, 0, false, into, true);
    }
    if (!copy) return false;
    entry = &keepCopy(key, std::move(copy), at.w, at.h);
  }
  entry->usedAt = world.time().frameCount;
  SDL_BlendMode mode{};
  SDL_GetTextureBlendMode(t, &mode);
  SDL_SetTextureBlendMode(entry->texture.get(), mode);
  SDL_RenderCopy(renderer.get(), entry->texture.get(), nullptr, &at);
  return true;
}

// The box an image's picture fills: its rect, or the part of it with the picture's proportions.
LocalBox RenderSystem::Impl::imageBox(const Image& image) {
  LocalBox b = rectBox(image.object());
  if (image.sprite && image.preserveAspect)
    b = fitAspect(b, sprites.nativeSize(image.sprite.source));
  return b;
}

// A sprite renderer's box in its object's units: its size, else its picture's own.
std::optional<LocalBox> RenderSystem::Impl::spriteBox(const SpriteRenderer& sr) {
  Vec2 size = sr.size;
  if (size.x <= 0.0f || size.y <= 0.0f) {
    const Vec2 native = sprites.nativeSize(sr.sprite.source);
    size = native * (1.0f / kCanvasUnitsPerWorldUnit);
  }
  if (size.x <= 0.0f || size.y <= 0.0f) return std::nullopt;
  return LocalBox{-size.x / 2.0f, -size.y / 2.0f, size.x / 2.0f, size.y / 2.0f};
}

void RenderSystem::Impl::drawImage(const Image& image, const View& view) {
  const SceneObject& o = image.object();
  const Affine2D m = o.worldMatrix();
  LocalBox b = rectBox(o);
  Color color = image.color;
  if (const auto* button = o.getComponent<Button>()) color = multiply(color, button->currentTint());
  SpriteTexture picture;
  if (image.sprite) {
    b = imageBox(image);
    picture = sprites.texture(image.sprite.source, pixelSize(m, b, view));
    if (!picture) return;  // the error is logged once by the cache
  }
  SDL_Texture* t = picture.texture;
  if (image.type == Image::Type::Filled) {
    const float fill = image.fill();
    if (fill <= 0.0f) return;
    b.x1 = b.x0 + b.width() * fill;
    if (t) {
      int tw = 0, th = 0;
      SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
      const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
      drawBox(t, &src, m, b, color, false, view, &o, picture.opaque);
      return;
    }
  }
  drawBox(t, nullptr, m, b, color, false, view, &o, picture.opaque);
}

void RenderSystem::Impl::drawSprite(const SpriteRenderer& sr, const View& view) {
  if (!sr.sprite) return;
  const SceneObject& o = sr.object();
  const auto box = spriteBox(sr);
  if (!box) return;
  const LocalBox& b = *box;
  const Affine2D m = o.worldMatrix();
  const SpriteTexture t = sprites.texture(sr.sprite.source, pixelSize(m, b, view));
  if (t) drawBox(t.texture, nullptr, m, b, sr.color, sr.flipX, view, &o, t.opaque);
}

void RenderSystem::Impl::drawText(const Text& text, const View& view) {
  if (text.text.empty() || text.fontSize <= 0.0f) return;
  const SceneObject& o = text.object();
  const Affine2D m = o.worldMatrix();
  const float ppu = view.pixelsPerUnit();
  const float unitX = m.applyVector({1.0f, 0.0f}).length() * ppu;  // pixels per local unit
  const float unitY = m.applyVector({0.0f, 1.0f}).length() * ppu;
  if (unitX <= 0.0f || unitY <= 0.0f) return;
  const float fontPixels = text.fontSize * unitY;
  if (!(fontPixels >= 1.5f)) return;
  const int pixels = static_cast<int>(std::lround(std::min(fontPixels, 600.0f)));
  const LocalBox rect = rectBox(o);
  const float wrapPixels = rect.width() * unitX;
  const int wrap = wrapPixels > 0.0f ? static_cast<int>(std::min(wrapPixels, 16384.0f)) : 0;
  const auto r = texts.render(text.text, pixels, text.bold, wrap, text.align);
  if (!r.texture) return;
  const float w = static_cast<float>(r.width) / unitX, h = static_cast<float>(r.height) / unitY;
  float x0 = (rect.x0 + rect.x1 - w) / 2.0f;
  if (text.align == Text::Align::Left) x0 = rect.x0;
  if (text.align == Text::Align::Right) x0 = rect.x1 - w;
  const float y0 = (rect.y0 + rect.y1 - h) / 2.0f;
  drawBox(r.texture, nullptr, m, {x0, y0, x0 + w, y0 + h}, text.color, false, view, &o);
}

void RenderSystem::Impl::drawParticles(const ParticleSystem& ps, const View& view, bool onCanvas) {
  if (ps.particles().empty()) return;
  const SceneObject& o = ps.object();
  // Speeds and sizes are canvas units; in the world they are world units x 108.
  const float unit = onCanvas ? 1.0f : 1.0f / kCanvasUnitsPerWorldUnit;
  const Affine2D m = o.worldMatrix();
  const float half = ps.size * unit / 2.0f;
  const LocalBox probe{-half, -half, half, half};
  SDL_Texture* t = ps.sprite ? sprites.texture(ps.sprite.source, pixelSize(m, probe, view)).texture
                             : softDot.get();
  if (!t) return;
  for (const auto& p : ps.particles()) {
    const float life =
        ps.lifetime > 0.0f ? std::clamp(1.0f - p.age / ps.lifetime, 0.0f, 1.0f) : 0.0f;
    Color c = ps.color;
    c.a *= life;
    const Vec2 at = p.position * unit;
    drawBox(t, nullptr, m, {at.x - half, at.y - half, at.x + half, at.y + half}, c, false, view,
            nullptr);
  }
}

void RenderSystem::Impl::drawCanvasTree(const SceneObject& o, const View& view) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  bool masked = false;
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c.get())) {
      drawImage(*image, view);
    } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
      drawText(*text, view);
    } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
      drawParticles(*ps, view, true);
    } else if (dynamic_cast<const RectMask*>(c.get()) && !masked) {
      masked = true;
      if (!pushMask(o, view)) return;  // nothing below can show
    }
  }
  for (const auto& ch : o.children()) drawCanvasTree(*ch, view);
  if (masked) {
    clips.pop_back();
    setClip(clips.back());
  }
}

// Narrows the clip to an object's rect; false (nothing pushed) when nothing is left.
bool RenderSystem::Impl::pushMask(const SceneObject& o, const View& view) {
  const Quad q = project(o.worldMatrix(), rectBox(o), view);
  float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
  for (const Vec2& p : q.corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Held within ints (a mask of absurd size covers the whole picture all the same).
  const auto held = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e8f, 1e8f) : 0.0f; };
  x0 = held(x0), x1 = held(x1), y0 = held(y0), y1 = held(y1);
  const SDL_Rect mask{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                      static_cast<int>(std::lround(x1 - x0)),
                      static_cast<int>(std::lround(y1 - y0))};
  SDL_Rect clipped{};
  if (!SDL_IntersectRect(&clips.back(), &mask, &clipped)) return false;
  clips.push_back(clipped);
  setClip(clipped);
  return true;
}

namespace {

// The room's camera as the world will find it once the room is in: the one tagged MainCamera,
// else the first.
const Camera* roomCamera(const std::vector<std::shared_ptr<SceneObject>>& roots) {
  const Camera* first = nullptr;
  const Camera* tagged = nullptr;
  const std::function<void(const SceneObject&)> look = [&](const SceneObject& o) {
    if (tagged) return;
    if (const auto* c = o.getComponent<Camera>()) {
      if (o.tag == "MainCamera") tagged = c;
      if (!first) first = c;
    }
    for (const auto& ch : o.children()) look(*ch);
  };
  for (const auto& r : roots) look(*r);
  return tagged ? tagged : first;
}

}  // namespace

void RenderSystem::Impl::prepareRoom(const std::vector<std::shared_ptr<SceneObject>>& roots) {
  // Off-screen without drawing every frame, a picture is made only for a screenshot.
  if (!renderer || (!window && !drawEveryFrame)) return;
  const Camera* camera = roomCamera(roots);
  if (!camera) camera = world.mainCamera();  // one kept across rooms
  const View view{camera, letterbox()};
  for (const auto& r : roots) prepareTree(*r, Affine2D{}, false, view);
}

// The walk of drawing (collect, drawCanvasTree) without the drawing: each picture it would draw,
// at the size it would draw it, with the matrices the objects will have once in the world (a
// canvas is put in front of its camera then).
void RenderSystem::Impl::prepareTree(const SceneObject& o, const Affine2D& parent, bool underCanvas,
                                     const View& view) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  const auto& t = o.transform;
  Affine2D m =
      parent * Affine2D::trs(t.localPosition.xy(), t.localEulerAngles.z, t.localScale.xy());
  View v = view;
  if (!underCanvas) {
    if (const auto* cv = o.getComponent<Canvas>(); cv && cv->enabled()) {
      if (cv->camera) v.camera = cv->camera.get();
      const Vec3 c = v.camera ? v.camera->object().position() : Vec3{};
      const float scale = 1.0f / (v.camera ? v.camera->pixelsPerUnit() : kCanvasUnitsPerWorldUnit);
      m = parent * Affine2D::trs(c.xy(), 0.0f, {scale, scale});
      underCanvas = true;
    }
  }
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->enabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c.get()); image && underCanvas) {
      if (image->sprite) sprites.prepare(image->sprite.source, pixelSize(m, imageBox(*image), v));
    } else if (const auto* sr = dynamic_cast<const SpriteRenderer*>(c.get()); sr && sr->sprite) {
      if (const auto box = spriteBox(*sr))
        sprites.prepare(sr->sprite.source, pixelSize(m, *box, v));
    }
  }
  for (const auto& ch : o.children()) prepareTree(*ch, m, underCanvas, v);
}

void RenderSystem::Impl::collect(const SceneObject& o, bool underCanvas, Scene& into) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (!underCanvas) {
    if (const auto* cv = o.getComponent<Canvas>(); cv && cv->isActiveAndEnabled()) {
      into.canvases.push_back({cv->sortingOrder, static_cast<int>(into.canvases.size()), cv});
      underCanvas = true;
    }
  }
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (const auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
      into.sprites.push_back({sr->sortingOrder, static_cast<int>(into.sprites.size()), sr});
    } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
      if (!underCanvas) into.particles.push_back(ps);
    }
  }
  for (const auto& ch : o.children()) collect(*ch, underCanvas, into);
}

void RenderSystem::Impl::beginFrame() {
  ++frame;
  sprites.setFrame(frame);
  texts.setFrame(frame);
}

void RenderSystem::Impl::paint() {
  drawn.clear();
  const Letterbox box = letterbox();
  const SDL_Rect content = box.content();
  const Camera* main = world.mainCamera();
  background = main ? main->backgroundColor : Color{0.1f, 0.1f, 0.1f, 1.0f};
  if (signing) {
    for (float c : {background.r, background.g, background.b}) mix(c);
  }
  // The background is filled when the first picture is drawn, unless that picture covers it.
  backgroundPending = true;
  clips.assign(1, content);
  setClip(content);

  scene.sprites.clear();
  scene.particles.clear();
  scene.canvases.clear();
  for (const auto* roots : {&world.roomRoots(), &world.keptRoots()})
    for (const auto& root : *roots) collect(*root, false, scene);

  const View mainView{main, box};
  // Ties keep hierarchy order; std::sort needs no buffer, where std::stable_sort takes one.
  const auto byOrder = [](const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.index < b.index;
  };
  std::sort(scene.sprites.begin(), scene.sprites.end(), byOrder);
  for (const auto& sr : scene.sprites) drawSprite(*sr.item, mainView);
  for (const auto* ps : scene.particles) drawParticles(*ps, mainView, false);

  std::sort(scene.canvases.begin(), scene.canvases.end(), byOrder);
  for (const auto& canvas : scene.canvases)
    drawCanvasTree(canvas.item->object(), View{canvas.item->boundCamera(), box});

  fillBackground(nullptr);
  if (inspector && !signing) drawInspector(mainView);
}

void RenderSystem::Impl::endFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (lastDraw.time_since_epoch().count() != 0) {
    const float ms = std::chrono::duration<float, std::milli>(now - lastDraw).count();
    frameMs = frameMs <= 0.0f ? ms : frameMs * 0.9f + ms * 0.1f;
  }
  lastDraw = now;
  SDL_RenderSetClipRect(renderer.get(), nullptr);
  if (!window) SDL_RenderFlush(renderer.get());
  drawnAtFrame = static_cast<std::int64_t>(world.time().frameCount);
  invalid = false;
  ++framesDrawn;
  if (frame % kSweepFrames == 0) {
    dropTurned(kSweepFrames);
    sprites.dropUnused(kSweepFrames);
    texts.dropUnused(kSweepFrames);
  }
}

void RenderSystem::Impl::render() {
  if (!ensureTarget()) return;
  beginFrame();
  paint();
  endFrame();
}

bool RenderSystem::Impl::drawIfChanged() {
  if (!ensureTarget()) return false;
  beginFrame();
  signing = true;
  signature = kSignatureSeed;
  paint();
  signing = false;
  const bool same = !invalid && !inspector && signature == drawnSignature;
  drawnSignature = signature;
  if (same) return false;
  paint();
  endFrame();
  return true;
}

void RenderSystem::Impl::mix(std::uint64_t v) {
  // FNV-1a over the value's bytes.
  for (int i = 0; i < 8; ++i) {
    signature ^= (v >> (8 * i)) & 0xFF;
    signature *= 0x100000001B3ull;
  }
}

void RenderSystem::Impl::mix(float v) {
  mix(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v)));
}

void RenderSystem::Impl::fillBackground(const SDL_Rect* cover) {
  if (!backgroundPending) return;
  backgroundPending = false;
  if (signing) return;
  SDL_Renderer* r = renderer.get();
  int w = 0, h = 0;
  outputSize(w, h);
  const SDL_Rect content = clips.front();
  SDL_Rect covered{};
  if (cover && SDL_IntersectRect(cover, &content, &covered) && SDL_RectEquals(&covered, &content))
    return;  // the first picture hides the whole background
  SDL_RenderSetClipRect(r, nullptr);
  if (content.x != 0 || content.y != 0 || content.w != w || content.h != h) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);  // the letterbox bars
  }
  SDL_SetRenderDrawColor(r, channel(background.r), channel(background.g), channel(background.b),
                         255);
  // Opaque: written, not blended (the software renderer blends pixel by pixel otherwise).
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(r, &content);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  setClip(clips.back());
}

// Turned copies are keyed by their picture's texture, so they must go no later than the picture
// can: a frame sooner than the sprite cache's own limit.
void RenderSystem::Impl::dropTurned(std::uint64_t frames) {
  const std::uint64_t now = world.time().frameCount;
  const std::uint64_t limit = frames > 1 ? frames - 1 : 0;
  std::erase_if(copies, [&](const auto& e) {
    if (now - e.second.usedAt < limit) return false;
    copyPixels -= static_cast<std::int64_t>(e.second.w) * e.second.h;
    return true;
  });
}

}  // namespace engine
