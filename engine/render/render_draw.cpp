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
constexpr std::uint64_t kHashSeed = 0xCBF29CE484222325ull;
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
  if (inspector && owner) drawn.emplace_back(owner, project(m, b, view));
  DrawCall c;
  c.clip = clips.back();
  c.dst = dst;
  c.flipX = flipX;
  c.degrees = degrees;
  if (src) c.src = *src;
  c.r = channel(color.r), c.g = channel(color.g), c.b = channel(color.b), c.a = channel(color.a);
  // The pixels a draw can touch: its box in whole pixels and a pixel more each way, for the
  // renderer's rounding; turned, the box around its corners.
  const auto around = [](const SDL_FRect& r, float turn) {
    const float rad = turn * kPi / 180.0f;
    const float hx = (std::fabs(r.w * std::cos(rad)) + std::fabs(r.h * std::sin(rad))) / 2.0f;
    const float hy = (std::fabs(r.w * std::sin(rad)) + std::fabs(r.h * std::cos(rad))) / 2.0f;
    const float cx = r.x + r.w / 2.0f, cy = r.y + r.h / 2.0f;
    const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
    const int x0 = whole(std::floor(cx - hx)) - 2, y0 = whole(std::floor(cy - hy)) - 2;
    return SDL_Rect{x0, y0, whole(std::ceil(cx + hx)) + 2 - x0, whole(std::ceil(cy + hy)) + 2 - y0};
  };
  if (!texture && !turned) {
    c.way = Way::Fill;
    c.reach = around(dst, 0.0f);
  } else {
    SDL_Texture* t = texture ? texture : white.get();
    if (!t) return;
    c.texture = t;
    // An opaque picture at full strength is copied, not blended (turned, its corners are clear).
    const bool solid = opaque && texture && !turned && c.a == 255;
    if (opaque && texture)
      c.blend = solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    else
      SDL_GetTextureBlendMode(t, &c.blend);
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
                : SDL_Rect{static_cast<int>(dst.x), static_cast<int>(dst.y),
                           static_cast<int>(dst.w), static_cast<int>(dst.h)};
      Copy* copy = !src && (!exact || tinted(color)) ? straightCopy(t, at, color) : nullptr;
      if (copy) {
        c.texture = copy->texture.get();
        c.r = c.g = c.b = c.a = 255;  // the tint is in its pixels
      }
      if (copy || exact) {
        c.way = Way::Copy;
        c.at = at;
        c.reach = at;
      } else {
        c.way = Way::CopyF;
        c.exact = false;
        c.reach = around(dst, 0.0f);
      }
    } else if (Copy* copy = src ? nullptr : turnedCopy(t, size, degrees, flipX)) {
      c.way = Way::Copy;
      c.texture = copy->texture.get();
      c.blend = SDL_BLENDMODE_BLEND;
      c.at = {static_cast<int>(std::lround(centre.x - copy->w / 2.0f)),
              static_cast<int>(std::lround(centre.y - copy->h / 2.0f)), copy->w, copy->h};
      c.reach = c.at;
    } else {
      c.way = Way::CopyEx;
      c.exact = false;
      c.reach = around(dst, degrees);
    }
  }
  if (!SDL_IntersectRect(&c.reach, &c.clip, &c.reach)) return;  // nothing of it shows
  // A hash of what decides the pixels, a word at a time (multiplied, then its high bits folded
  // down, so that every bit of each word reaches every bit of the hash); a texture by an identity
  // that a new texture at the same address does not share.
  std::uint64_t h = kHashSeed;
  const auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  };
  const auto mixRect = [&mix](const SDL_Rect& r) {
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x)) << 32) |
        static_cast<std::uint32_t>(r.y));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.w)) << 32) |
        static_cast<std::uint32_t>(r.h));
  };
  const auto bits = [](float v) {
    return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v));
  };
  mix(c.texture ? textureId(c.texture) : 0);
  mixRect(c.src);
  mixRect(c.at);
  mixRect(c.clip);
  mixRect(c.reach);
  mix((bits(c.dst.x) << 32) | bits(c.dst.y));
  mix((bits(c.dst.w) << 32) | bits(c.dst.h));
  mix((bits(c.degrees) << 32) | (std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) |
      (std::uint64_t{c.b} << 8) | c.a);
  mix((static_cast<std::uint64_t>(c.blend) << 16) | (static_cast<std::uint64_t>(c.way) << 8) |
      static_cast<std::uint64_t>(c.flipX));
  c.hash = h;
  calls.push_back(c);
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

// A copy of `t` made once on a target of w x h, stretched over it whole. Copied without blending
// into the empty target; with `withTint`, `t`'s colour and alpha are baked into the copy's pixels.
sdl::TexturePtr RenderSystem::Impl::makeCopy(SDL_Texture* t, int w, int h, bool withTint) {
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
  SDL_RenderCopy(renderer.get(), t, nullptr, nullptr);
  SDL_SetTextureBlendMode(t, mode);
  SDL_SetTextureColorMod(t, r, g, b);
  SDL_SetTextureAlphaMod(t, a);
  SDL_SetRenderTarget(renderer.get(), previous);
  if (clipped) SDL_RenderSetClipRect(renderer.get(), &clip);
  SDL_SetTextureBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
  return copy;
}

// A copy of `t` stretched to w x h and turned clockwise by `degrees` (mirrored first) around the
// middle of a tw x th picture, turned here: the software renderer turns a picture with clear edges
// into an empty one through a turned mask and three passes, some four times the time of this. Each
// pixel is sampled at its centre between the four nearest of `t`'s, weighted by their strength,
// so edges fade to clear without darkening.
sdl::TexturePtr RenderSystem::Impl::turnCopy(SDL_Texture* t, int tw, int th, int w, int h,
                                             int degrees, bool flipX) {
  int sw = 0, sh = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &sw, &sh) != 0 || sw < 1 || sh < 1) return nullptr;
  // `t`'s own pixels, read off a plain copy of it.
  sdl::TexturePtr plain = makeCopy(t, sw, sh, false);
  if (!plain) return nullptr;
  turnFrom.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
  SDL_Texture* previous = SDL_GetRenderTarget(renderer.get());
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(renderer.get()) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(renderer.get(), &clip);
  SDL_SetRenderTarget(renderer.get(), plain.get());
  const int read = SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                        turnFrom.data(), sw * 4);
  SDL_SetRenderTarget(renderer.get(), previous);
  if (clipped) SDL_RenderSetClipRect(renderer.get(), &clip);
  if (read != 0) return nullptr;

  turnInto.assign(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th), 0u);
  const double rad = degrees * kPi / 180.0, c = std::cos(rad), s = std::sin(rad);
  const double kx = static_cast<double>(sw) / w * (flipX ? -1.0 : 1.0);
  const double ky = static_cast<double>(sh) / h;
  // A pixel's centre turned back into the unturned box, then into `t`'s texels (u, v): they step
  // by the same amounts along a row.
  const auto texel = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= sw || y >= sh) return 0u;
    return turnFrom[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) +
                    static_cast<std::size_t>(x)];
  };
  // In 65536ths of a texel from here on.
  const auto fixed = [](double v) { return static_cast<std::int64_t>(std::floor(v * 65536.0)); };
  const std::int64_t du = fixed(c * kx), dv = fixed(-s * ky);
  const std::int64_t uEnd = std::int64_t{sw} << 16, vEnd = std::int64_t{sh} << 16;
  for (int y = 0; y < th; ++y) {
    const double px = 0.5 - tw / 2.0, py = y + 0.5 - th / 2.0;
    std::int64_t u = fixed((px * c + py * s) * kx + sw / 2.0 - 0.5);
    std::int64_t v = fixed((-px * s + py * c) * ky + sh / 2.0 - 0.5);
    std::uint32_t* row = turnInto.data() + static_cast<std::size_t>(y) * tw;
    for (int x = 0; x < tw; ++x, u += du, v += dv) {
      if (!(u > -65536 && v > -65536 && u < uEnd && v < vEnd)) continue;
      const int x0 = static_cast<int>(u >> 16), y0 = static_cast<int>(v >> 16);
      // Weights in 65536ths; each texel counts by its strength, so that edges fade to clear.
      const auto fx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
      const auto fy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
      const std::uint32_t weights[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy,
                                        fx * fy};
      std::uint32_t near[4];
      if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {  // inside: no texel is missing
        const std::uint32_t* at = turnFrom.data() + static_cast<std::size_t>(y0) * sw + x0;
        near[0] = at[0], near[1] = at[1], near[2] = at[sw], near[3] = at[sw + 1];
      } else {
        near[0] = texel(x0, y0), near[1] = texel(x0 + 1, y0);
        near[2] = texel(x0, y0 + 1), near[3] = texel(x0 + 1, y0 + 1);
      }
      if ((near[0] & near[1] & near[2] & near[3]) >> 24 == 0xFF) {  // opaque: a plain mean
        std::uint32_t r = 32768, g = 32768, b = 32768;
        for (int i = 0; i < 4; ++i) {
          r += weights[i] * ((near[i] >> 16) & 0xFF);
          g += weights[i] * ((near[i] >> 8) & 0xFF);
          b += weights[i] * (near[i] & 0xFF);
        }
        row[x] = 0xFF000000u | (r >> 16 << 16) | (g >> 16 << 8) | (b >> 16);
        continue;
      }
      std::uint32_t a = 0, r = 0, g = 0, b = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t wa = (weights[i] >> 8) * (near[i] >> 24);  // up to 256 x 255
        a += wa;
        r += wa * ((near[i] >> 16) & 0xFF);
        g += wa * ((near[i] >> 8) & 0xFF);
        b += wa * (near[i] & 0xFF);
      }
      if (a < 128) continue;
      const auto level = [a](std::uint32_t sum) { return std::min(255u, (sum + a / 2) / a); };
      row[x] =
          (std::min(255u, (a + 128) >> 8) << 24) | (level(r) << 16) | (level(g) << 8) | level(b);
    }
  }
  sdl::TexturePtr copy(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, tw, th));
  if (!copy || SDL_UpdateTexture(copy.get(), nullptr, turnInto.data(), tw * 4) != 0) return nullptr;
  SDL_SetTextureBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
  return copy;
}

auto RenderSystem::Impl::findCopy(const CopyKey& key) -> Copy* {
  const auto it = std::lower_bound(copies.begin(), copies.end(), key,
                                   [](const auto& e, const CopyKey& k) { return e.first < k; });
  return it != copies.end() && it->first == key ? &it->second : nullptr;
}

// Kept sorted in space reserved once, so that making a copy in a steady frame allocates nothing
// of the program's own. A copy this frame draws is never the one let go (the frame's draws hold
// its texture): then no copy is kept, and null returned.
auto RenderSystem::Impl::keepCopy(const CopyKey& key, sdl::TexturePtr texture, int w, int h)
    -> Copy* {
  const auto pixels = [](const Copy& c) { return static_cast<std::int64_t>(c.w) * c.h; };
  const std::int64_t adding = static_cast<std::int64_t>(w) * h;
  const std::uint64_t now = world.time().frameCount;
  if (copies.capacity() < kMaxCopies) copies.reserve(kMaxCopies);
  while (!copies.empty() && (copies.size() >= kMaxCopies || copyPixels + adding > kMaxCopyPixels)) {
    auto oldest = std::min_element(copies.begin(), copies.end(), [](const auto& x, const auto& y) {
      return x.second.usedAt < y.second.usedAt;
    });
    if (oldest->second.usedAt == now) return nullptr;
    copyPixels -= pixels(oldest->second);
    copies.erase(oldest);
  }
  const auto at = std::lower_bound(copies.begin(), copies.end(), key,
                                   [](const auto& e, const CopyKey& k) { return e.first < k; });
  copyPixels += adding;
  ++copiesMade;
  return &copies.insert(at, {key, Copy{std::move(texture), w, h, now}})->second;
}

// A cached copy of `t` turned by whole degrees (and mirrored), tinted when drawn; null when there
// can be none (then the caller turns `t` on the fly).
auto RenderSystem::Impl::turnedCopy(SDL_Texture* t, Vec2 size, float degrees, bool flipX) -> Copy* {
  if (!softwareRenderer || size.x > kMaxCopySide || size.y > kMaxCopySide) return nullptr;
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
    // Tinted when drawn: a turning picture is seldom also fading.
    sdl::TexturePtr copy = turnCopy(t, tw, th, w, h, key.degrees, flipX);
    if (!copy) return nullptr;
    entry = keepCopy(key, std::move(copy), tw, th);
    if (!entry) return nullptr;
  }
  entry->usedAt = world.time().frameCount;
  return entry;
}

// A cached copy of `t` of exactly the size of `at` with its tint baked in: the software renderer
// otherwise stretches a picture through temporary ones on every draw, and blends tinted pixels
// several times slower than plain ones. A copy is made once a picture is drawn so on two frames
// running (not for each frame of a tween); null while there is none (then the caller draws `t`
// itself).
auto RenderSystem::Impl::straightCopy(SDL_Texture* t, const SDL_Rect& at, Color color) -> Copy* {
  if (!softwareRenderer || at.w < 1 || at.h < 1 || at.w > kMaxCopySide || at.h > kMaxCopySide)
    return nullptr;
  const std::uint32_t tintKey = (static_cast<std::uint32_t>(channel(color.r)) << 24) |
                                (static_cast<std::uint32_t>(channel(color.g)) << 16) |
                                (static_cast<std::uint32_t>(channel(color.b)) << 8) |
                                channel(color.a);
  const CopyKey key{t, at.w, at.h, 0, false, true, tintKey};
  Copy* entry = findCopy(key);
  if (!entry) {
    // Asked for on the frame before too: the picture holds this size and tint. Frames are the
    // world's, so that listing a frame twice (a screenshot) counts it once.
    const std::uint64_t now = world.time().frameCount;
    if (askedFrame != now) {
      if (askedFrame + 1 == now)
        askedBefore.swap(askedNow);
      else
        askedBefore.clear();
      askedNow.clear();
      askedFrame = now;
    }
    if (std::find(askedBefore.begin(), askedBefore.end(), key) == askedBefore.end()) {
      // Kept within what was reserved, so that a steady frame allocates nothing.
      if (askedNow.capacity() == 0) {
        askedNow.reserve(kAskedKept);
        askedBefore.reserve(kAskedKept);
      }
      if (askedNow.size() < kAskedKept &&
          std::find(askedNow.begin(), askedNow.end(), key) == askedNow.end())
        askedNow.push_back(key);
      return nullptr;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    sdl::TexturePtr copy;
    if ((tw != at.w || th != at.h) && tinted(color)) {
      // Stretched first, then tinted: the renderer stretches a tinted picture that way, and
      // tinting while stretching would change its soft edges.
      sdl::TexturePtr stretched = makeCopy(t, at.w, at.h, false);
      if (!stretched) return nullptr;
      tint(stretched.get(), color);
      copy = makeCopy(stretched.get(), at.w, at.h, true);
    } else {
      tint(t, color);
      copy = makeCopy(t, at.w, at.h, true);
    }
    if (!copy) return nullptr;
    entry = keepCopy(key, std::move(copy), at.w, at.h);
    if (!entry) return nullptr;
  }
  entry->usedAt = world.time().frameCount;
  return entry;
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

void RenderSystem::Impl::drawImage(const Image& image, const Button* button, const View& view) {
  const SceneObject& o = image.object();
  const Affine2D m = o.worldMatrix();
  LocalBox b = rectBox(o);
  Color color = image.color;
  if (button) color = multiply(color, button->currentTint());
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

// A root canvas's tree in drawing order: each object's images, texts and particles, then its
// children, within its mask when it has one.
void RenderSystem::Impl::listCanvasTree(const SceneObject& o, std::vector<Listed>& into) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  int mask = -1;
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (const auto* image = dynamic_cast<const Image*>(c.get())) {
      into.push_back({Listed::Kind::Image, image, o.getComponent<Button>(), 0});
    } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
      into.push_back({Listed::Kind::Text, text, nullptr, 0});
    } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
      into.push_back({Listed::Kind::Particles, ps, nullptr, 0});
    } else if (dynamic_cast<const RectMask*>(c.get()) && mask < 0) {
      mask = static_cast<int>(into.size());
      into.push_back({Listed::Kind::Mask, c.get(), nullptr, 0});
    }
  }
  for (const auto& ch : o.children()) listCanvasTree(*ch, into);
  if (mask >= 0) {
    into[static_cast<std::size_t>(mask)].unmask = static_cast<int>(into.size());
    into.push_back({Listed::Kind::Unmask, nullptr, nullptr, 0});
  }
}

// Draws a root canvas's listed tree, `from` to `to`.
void RenderSystem::Impl::drawListed(int from, int to, const View& view) {
  for (int i = from; i < to; ++i) {
    const Listed& e = listed[static_cast<std::size_t>(i)];
    switch (e.kind) {
      case Listed::Kind::Image:
        drawImage(static_cast<const Image&>(*e.item), e.button, view);
        break;
      case Listed::Kind::Text:
        drawText(static_cast<const Text&>(*e.item), view);
        break;
      case Listed::Kind::Particles:
        drawParticles(static_cast<const ParticleSystem&>(*e.item), view, true);
        break;
      case Listed::Kind::Mask:
        if (!pushMask(e.item->object(), view)) i = e.unmask;  // nothing within it can show
        break;
      case Listed::Kind::Unmask:
        clips.pop_back();
        break;
    }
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

// The walk of drawing (collect, listCanvasTree) without the drawing: each picture it would draw,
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
      into.canvases.push_back({cv->sortingOrder, static_cast<int>(into.canvases.size()), cv, 0, 0});
      underCanvas = true;
    }
  }
  for (const auto& c : o.components()) {
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (const auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
      into.sprites.push_back({sr->sortingOrder, static_cast<int>(into.sprites.size()), sr, 0, 0});
    } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
      if (!underCanvas) into.particles.push_back(ps);
    }
  }
  for (const auto& ch : o.children()) collect(*ch, underCanvas, into);
}

void RenderSystem::Impl::paint() {
  drawn.clear();
  calls.clear();
  if (calls.capacity() < kCallsReserved) {
    calls.reserve(kCallsReserved);
    lastCalls.reserve(kCallsReserved);
  }
  const Letterbox box = letterbox();
  const Camera* main = world.mainCamera();
  background = main ? main->backgroundColor : Color{0.1f, 0.1f, 0.1f, 1.0f};
  clips.assign(1, box.content());

  // What is drawn, and in which order within the hierarchy, changes only with the world's
  // structure (objects made, destroyed, moved in the tree, switched on or off, components added,
  // removed, enabled or disabled): the tree is walked again only then.
  if (listedVersion != world.structureVersion()) {
    listedVersion = world.structureVersion();
    scene.sprites.clear();
    scene.particles.clear();
    scene.canvases.clear();
    for (const auto* roots : {&world.roomRoots(), &world.keptRoots()})
      for (const auto& root : *roots) collect(*root, false, scene);
    listed.clear();
    for (auto& canvas : scene.canvases) {
      canvas.from = static_cast<int>(listed.size());
      listCanvasTree(canvas.item->object(), listed);
      canvas.to = static_cast<int>(listed.size());
    }
  }
  // Sorting orders are plain fields, read again on every frame.
  for (auto& sr : scene.sprites) sr.order = sr.item->sortingOrder;
  for (auto& canvas : scene.canvases) canvas.order = canvas.item->sortingOrder;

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
    drawListed(canvas.from, canvas.to, View{canvas.item->boundCamera(), box});
}

std::uintptr_t RenderSystem::Impl::textureId(SDL_Texture* t) {
  void* id = SDL_GetTextureUserData(t);
  if (!id) {
    id = reinterpret_cast<void*>(++textureIds);
    SDL_SetTextureUserData(t, id);
  }
  return reinterpret_cast<std::uintptr_t>(id);
}

namespace {

std::int64_t area(const SDL_Rect& r) {
  return static_cast<std::int64_t>(r.w) * r.h;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

// Joins `r` to the damage, merged with every rect it meets so that the rects never overlap (a
// pixel is drawn in one of them only); when the list is full, with the one it grows least.
void RenderSystem::Impl::addDamage(SDL_Rect r) {
  if (r.w <= 0 || r.h <= 0) return;
  for (;;) {
    int meets = -1;
    for (int i = 0; i < damageCount && meets < 0; ++i)
      if (SDL_HasIntersection(&damage[i], &r)) meets = i;
    if (meets < 0 && damageCount == kMaxDamage) {
      std::int64_t least = -1;
      for (int i = 0; i < damageCount; ++i) {
        SDL_Rect u{};
        SDL_UnionRect(&damage[i], &r, &u);
        const std::int64_t grows = area(u) - area(damage[i]);
        if (least < 0 || grows < least) least = grows, meets = i;
      }
    }
    if (meets < 0) break;
    SDL_UnionRect(&damage[meets], &r, &r);
    damage[meets] = damage[--damageCount];
  }
  damage[damageCount++] = r;
}

// Compares this frame's draws with the last drawn frame's. Draws are matched by their hash (the
// n-th of equal ones with the n-th); a draw matched, in the same place and the same order
// relative to the other matched draws (the longest run of them in the last frame's order), drew
// the same pixels as before; every other draw, new or gone, damages its rect.
bool RenderSystem::Impl::planDamage() {
  damageCount = 0;
  int w = 0, h = 0;
  outputSize(w, h);
  const SDL_Rect content = letterbox().content();
  const bool sameLook = haveLast && w == lastW && h == lastH && background.r == lastBackground.r &&
                        background.g == lastBackground.g && background.b == lastBackground.b;
  lastW = w, lastH = h, lastBackground = background;
  const bool keeps = !window || useKept();
  nowSorted = false;
  if (!sameLook || !keeps || invalid || inspector) return true;

  const auto sortByHash = [](const std::vector<DrawCall>& from, auto& into) {
    into.clear();
    for (std::size_t i = 0; i < from.size(); ++i)
      into.emplace_back(from[i].hash, static_cast<int>(i));
    std::sort(into.begin(), into.end());
  };
  if (byHashNow.capacity() < kCallsReserved) {
    for (auto* v : {&byHashNow, &byHashLast}) v->reserve(kCallsReserved);
    for (auto* v : {&matched, &runTails, &runBefore}) v->reserve(kCallsReserved);
    onRun.reserve(kCallsReserved);
  }
  sortByHash(calls, byHashNow);
  if (!lastSorted) sortByHash(lastCalls, byHashLast);
  nowSorted = true;
  matched.assign(calls.size(), -1);
  std::vector<bool>& lastMatched = onRun;  // used here for the last frame's calls, then reset
  lastMatched.assign(lastCalls.size(), false);
  for (std::size_t i = 0, j = 0; i < byHashNow.size() && j < byHashLast.size();) {
    if (byHashNow[i].first < byHashLast[j].first) {
      ++i;
    } else if (byHashLast[j].first < byHashNow[i].first) {
      ++j;
    } else {
      matched[static_cast<std::size_t>(byHashNow[i].second)] = byHashLast[j].second;
      lastMatched[static_cast<std::size_t>(byHashLast[j].second)] = true;
      ++i, ++j;
    }
  }
  for (std::size_t j = 0; j < lastCalls.size(); ++j)
    if (!lastMatched[j]) addDamage(lastCalls[j].reach);

  // The longest increasing run of matched indices (patience sorting), kept as call indices.
  runTails.clear();
  runBefore.assign(calls.size(), -1);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const int m = matched[i];
    if (m < 0) continue;
    const auto at = std::lower_bound(runTails.begin(), runTails.end(), m, [&](int call, int v) {
      return matched[static_cast<std::size_t>(call)] < v;
    });
    if (at != runTails.begin()) runBefore[i] = *(at - 1);
    if (at == runTails.end())
      runTails.push_back(static_cast<int>(i));
    else
      *at = static_cast<int>(i);
  }
  onRun.assign(calls.size(), false);
  for (int i = runTails.empty() ? -1 : runTails.back(); i >= 0;
       i = runBefore[static_cast<std::size_t>(i)])
    onRun[static_cast<std::size_t>(i)] = true;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (!onRun[i]) addDamage(calls[i].reach);

  // A draw that clipping changes, touching the damage, is drawn whole: its rect joins the damage,
  // until no such draw is left half in it.
  const std::int64_t most = area(content) / 2;
  for (int round = 0;; ++round) {
    std::int64_t damaged = 0;
    for (int i = 0; i < damageCount; ++i) damaged += area(damage[i]);
    if (damaged > most || round > 32) return true;
    bool grew = false;
    for (const DrawCall& c : calls) {
      if (c.exact) continue;
      bool inside = false, touches = false;
      for (int i = 0; i < damageCount && !inside; ++i) {
        inside = contains(damage[i], c.reach);
        touches = touches || SDL_HasIntersection(&damage[i], &c.reach);
      }
      if (touches && !inside) {
        addDamage(c.reach);
        grew = true;
      }
    }
    if (!grew) return false;
  }
}

void RenderSystem::Impl::execute(const DrawCall& c) {
  SDL_Renderer* r = renderer.get();
  if (c.way == Way::Fill) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(r, &c.dst);
    if (c.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return;
  }
  SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(c.texture, c.a);
  SDL_SetTextureBlendMode(c.texture, c.blend);
  const SDL_Rect* src = c.src.w > 0 ? &c.src : nullptr;
  switch (c.way) {
    case Way::Copy:
      SDL_RenderCopy(r, c.texture, nullptr, &c.at);
      break;
    case Way::CopyF:
      SDL_RenderCopyF(r, c.texture, src, &c.dst);
      break;
    case Way::CopyEx:
      SDL_RenderCopyExF(r, c.texture, src, &c.dst, c.degrees, nullptr,
                        c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      break;
    case Way::Fill:
      break;
  }
}

// The background in `area`, then every draw that touches it, clipped to it.
void RenderSystem::Impl::replayIn(const SDL_Rect& area, const DrawCall*& lastClip) {
  SDL_Renderer* r = renderer.get();
  // Unless the first picture, opaque, hides the whole of it.
  const DrawCall* first = calls.empty() ? nullptr : &calls.front();
  if (!(first && first->way == Way::Copy && first->blend == SDL_BLENDMODE_NONE &&
        contains(first->at, area) && contains(first->clip, area))) {
    SDL_RenderSetClipRect(r, &area);
    SDL_SetRenderDrawColor(r, channel(background.r), channel(background.g), channel(background.b),
                           255);
    // Opaque: written, not blended (the software renderer blends pixel by pixel otherwise).
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r, &area);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    lastClip = nullptr;
  }
  for (const DrawCall& c : calls) {
    if (!SDL_HasIntersection(&c.reach, &area)) continue;
    if (!lastClip || !SDL_RectEquals(&lastClip->clip, &c.clip)) {
      SDL_Rect clip{};
      SDL_IntersectRect(&c.clip, &area, &clip);
      SDL_RenderSetClipRect(r, &clip);
      lastClip = &c;
    }
    execute(c);
  }
  lastClip = nullptr;
}

void RenderSystem::Impl::replay(bool whole) {
  SDL_Renderer* r = renderer.get();
  const bool toKept = window && kept;
  if (toKept) SDL_SetRenderTarget(r, kept.get());
  const SDL_Rect content = letterbox().content();
  const DrawCall* lastClip = nullptr;
  if (whole) {
    int w = 0, h = 0;
    outputSize(w, h);
    if (content.x != 0 || content.y != 0 || content.w != w || content.h != h) {
      SDL_RenderSetClipRect(r, nullptr);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);  // the letterbox bars
    }
    replayIn(content, lastClip);
  } else {
    for (int i = 0; i < damageCount; ++i) replayIn(damage[i], lastClip);
  }
  if (inspector) {
    SDL_RenderSetClipRect(r, &content);
    drawInspector(View{world.mainCamera(), letterbox()});
  }
  SDL_RenderSetClipRect(r, nullptr);
  if (toKept) SDL_SetRenderTarget(r, nullptr);
}

bool RenderSystem::Impl::useKept() {
  int w = 0, h = 0;
  outputSize(w, h);
  int kw = 0, kh = 0;
  if (kept) SDL_QueryTexture(kept.get(), nullptr, nullptr, &kw, &kh);
  if (kept && kw == w && kh == h) return true;
  kept.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               std::max(w, 1), std::max(h, 1)));
  if (kept) SDL_SetTextureBlendMode(kept.get(), SDL_BLENDMODE_NONE);
  return false;  // a new picture: drawn whole
}

void RenderSystem::Impl::beginFrame() {
  ++frame;
  sprites.setFrame(frame);
  texts.setFrame(frame);
}

void RenderSystem::Impl::endFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (lastDraw.time_since_epoch().count() != 0) {
    const float ms = std::chrono::duration<float, std::milli>(now - lastDraw).count();
    frameMs = frameMs <= 0.0f ? ms : frameMs * 0.9f + ms * 0.1f;
  }
  lastDraw = now;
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

bool RenderSystem::Impl::drawFrame(bool onlyIfChanged) {
  if (!ensureTarget()) return false;
  beginFrame();
  const int copiesBefore = copiesMade;
  paint();
  const bool whole = planDamage();
  const bool draws = whole || damageCount > 0 || !onlyIfChanged;
  if (draws) replay(whole);
  stats.draws = static_cast<int>(calls.size());
  stats.whole = draws && whole;
  stats.copiesMade = copiesMade - copiesBefore;
  stats.pixelsDrawn = 0;
  if (stats.whole) {
    stats.pixelsDrawn = area(letterbox().content());
  } else if (draws) {
    for (int i = 0; i < damageCount; ++i) stats.pixelsDrawn += area(damage[i]);
  }
  calls.swap(lastCalls);  // what the target shows
  // This frame's calls sorted by hash are the next one's to compare with.
  if (nowSorted) byHashNow.swap(byHashLast);
  lastSorted = nowSorted;
  haveLast = true;
  if (!draws) return false;
  endFrame();
  return true;
}

void RenderSystem::Impl::present() {
  if (!window || !renderer) return;
  if (kept) {
    SDL_SetRenderTarget(renderer.get(), nullptr);
    SDL_RenderCopy(renderer.get(), kept.get(), nullptr, nullptr);
  }
  SDL_RenderPresent(renderer.get());
}

int RenderSystem::Impl::readPixels(const SDL_Rect* area, Uint32 format, void* pixels, int pitch) {
  if (window && kept) SDL_SetRenderTarget(renderer.get(), kept.get());
  const int result = SDL_RenderReadPixels(renderer.get(), area, format, pixels, pitch);
  if (window && kept) SDL_SetRenderTarget(renderer.get(), nullptr);
  return result;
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
