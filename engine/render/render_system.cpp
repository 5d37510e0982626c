#include "engine/render/render_system.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/registry.h"
#include "engine/render/graphics.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr std::uint64_t kRecentFrames = 3;   // "recently used" for unloadUnusedAssets
constexpr std::uint64_t kSweepFrames = 600;  // textures idle this long go by themselves
constexpr float kPi = 3.14159265358979f;

Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Where the 1920x1080 picture sits in the output: uniformly scaled, centred, black bars around.
struct Letterbox {
  float scale = 1.0f;
  float ox = 0.0f;
  float oy = 0.0f;

  static Letterbox fit(int width, int height) {
    Letterbox b;
    b.scale = std::min(static_cast<float>(width) / kReferenceWidth,
                       static_cast<float>(height) / kReferenceHeight);
    b.ox = std::floor((static_cast<float>(width) - kReferenceWidth * b.scale) / 2.0f);
    b.oy = std::floor((static_cast<float>(height) - kReferenceHeight * b.scale) / 2.0f);
    return b;
  }
  Vec2 toOutput(Vec2 reference) const {
    return {ox + reference.x * scale, oy + reference.y * scale};
  }
  Vec2 toReference(Vec2 output) const { return {(output.x - ox) / scale, (output.y - oy) / scale}; }
  SDL_Rect content() const {
    return {static_cast<int>(ox), static_cast<int>(oy),
            static_cast<int>(std::lround(kReferenceWidth * scale)),
            static_cast<int>(std::lround(kReferenceHeight * scale))};
  }
};

// World units to output pixels through one camera.
struct View {
  const Camera* camera = nullptr;
  Letterbox box;

  Vec2 toOutput(Vec2 world) const {
    if (camera) return box.toOutput(camera->worldToScreen(world));
    return box.toOutput({kReferenceWidth / 2.0f + world.x * kCanvasUnitsPerWorldUnit,
                         kReferenceHeight / 2.0f - world.y * kCanvasUnitsPerWorldUnit});
  }
  float pixelsPerUnit() const {
    return (camera ? camera->pixelsPerUnit() : kCanvasUnitsPerWorldUnit) * box.scale;
  }
};

// A box in an object's local units (y up).
struct LocalBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

LocalBox rectBox(const SceneObject& o) {
  const Vec2 size = o.rect.size;
  const float x0 = -o.rect.pivot.x * size.x, y0 = -o.rect.pivot.y * size.y;
  return {x0, y0, x0 + size.x, y0 + size.y};
}

// A box shrunk to the picture's aspect ratio, centred in it.
LocalBox fitAspect(LocalBox b, Vec2 picture) {
  if (picture.x <= 0.0f || picture.y <= 0.0f || b.width() <= 0.0f || b.height() <= 0.0f) return b;
  const float want = picture.x / picture.y;
  const float cx = (b.x0 + b.x1) / 2.0f, cy = (b.y0 + b.y1) / 2.0f;
  float w = b.width(), h = b.height();
  if (w / h > want)
    w = h * want;
  else
    h = w / want;
  return {cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f};
}

struct Quad {
  Vec2 corners[4];  // output pixels
};

bool inside(const Quad& q, Vec2 p) {
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = q.corners[i], b = q.corners[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    pos = pos || cross > 0.0f;
    neg = neg || cross < 0.0f;
  }
  return !(pos && neg);
}

Quad project(const Affine2D& m, const LocalBox& b, const View& view) {
  const Vec2 local[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  Quad q;
  for (int i = 0; i < 4; ++i) q.corners[i] = view.toOutput(m.apply(local[i]));
  return q;
}

}  // namespace

struct RenderSystem::Impl {
  explicit Impl(World& w)
      : world(w), sprites(w.log(), w.options().contentDir / "sprites"), texts(w.log()) {}

  World& world;
  sdl::TtfLibrary ttf;  // first in, last out: the fonts below close before it
  std::unique_ptr<sdl::Subsystem> video;
  sdl::WindowPtr window;
  sdl::SurfacePtr offscreen;
  sdl::RendererPtr renderer;  // after its window or surface, so it goes first
  sdl::TexturePtr white;
  sdl::TexturePtr softDot;
  // Turned pictures, for renderers that draw in software: turning a picture there means making a
  // rotated copy on every draw, so each picture is turned once per size and whole degree.
  struct TurnedKey {
    SDL_Texture* texture;
    int w, h, degrees;
    bool flip;
    auto operator<=>(const TurnedKey&) const = default;
  };
  struct Turned {
    sdl::TexturePtr texture;
    int w = 0, h = 0;
    std::uint64_t usedAt = 0;
  };
  std::map<TurnedKey, Turned> turnedCopies;
  bool softwareRenderer = false;
  SpriteCache sprites;
  TextCache texts;

  std::string title = "Sunny Hospital";
  int offscreenWidth = kDefaultWidth;
  int offscreenHeight = kDefaultHeight;
  bool fullscreen = false;
  bool inspector = false;
  bool drawEveryFrame = false;
  std::uint64_t frame = 0;
  std::int64_t drawnAtFrame = -1;  // world frame of the last drawing
  std::vector<SDL_Rect> clips;
  std::vector<std::pair<const SceneObject*, Quad>> drawn;  // this frame, for the inspector
  std::chrono::steady_clock::time_point lastDraw{};
  float frameMs = 0.0f;
  std::map<SDL_FingerID, int> fingers;  // SDL fingers to touch ids
  bool mouseHeld = false;
  bool cursorShown = true;  // what SDL was last told

  // ---- Targets ----

  void dropRenderer() {
    turnedCopies.clear();
    sprites.setRenderer(nullptr);
    texts.setRenderer(nullptr);
    white.reset();
    softDot.reset();
    renderer.reset();
  }

  void adoptRenderer() {
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    softwareRenderer = SDL_GetRendererInfo(renderer.get(), &info) == 0 &&
                       (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    sprites.setRenderer(renderer.get());
    texts.setRenderer(renderer.get());
    // A plain white picture for coloured rectangles that turn, and a soft dot for particles.
    constexpr int kDot = 64;
    sdl::SurfacePtr dot(SDL_CreateRGBSurfaceWithFormat(0, kDot, kDot, 32, SDL_PIXELFORMAT_RGBA32));
    sdl::SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
    if (!dot || !plain) return;
    SDL_FillRect(plain.get(), nullptr, SDL_MapRGBA(plain->format, 255, 255, 255, 255));
    auto* px = static_cast<Uint32*>(dot->pixels);
    for (int y = 0; y < kDot; ++y) {
      for (int x = 0; x < kDot; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2.0f - 1.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::clamp((1.0f - r) * 2.5f, 0.0f, 1.0f);
        px[y * (dot->pitch / 4) + x] = SDL_MapRGBA(dot->format, 255, 255, 255, channel(a * a));
      }
    }
    white.reset(SDL_CreateTextureFromSurface(renderer.get(), plain.get()));
    softDot.reset(SDL_CreateTextureFromSurface(renderer.get(), dot.get()));
    for (SDL_Texture* t : {white.get(), softDot.get()}) {
      if (!t) continue;
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
  }

  bool openOffscreen(int w, int h) {
    dropRenderer();
    window.reset();
    offscreen.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (offscreen) renderer.reset(SDL_CreateSoftwareRenderer(offscreen.get()));
    if (!renderer) {
      world.log().error(std::string("drawing: cannot make an off-screen target: ") +
                        SDL_GetError());
      offscreen.reset();
      return false;
    }
    offscreenWidth = w;
    offscreenHeight = h;
    adoptRenderer();
    return true;
  }

  bool openWindow(int w, int h, bool full) {
    if (!video) video = std::make_unique<sdl::Subsystem>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!video->ok()) {
      world.log().error(std::string("drawing: no display (") + SDL_GetError() +
                        "); drawing off-screen instead");
      video.reset();
      openOffscreen(w, h);
      return false;
    }
    dropRenderer();
    offscreen.reset();
    window.reset();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                  h, flags));
    if (window) {
      renderer.reset(SDL_CreateRenderer(window.get(), -1,
                                        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
      if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer) {
      world.log().error(std::string("drawing: cannot open a window: ") + SDL_GetError() +
                        "; drawing off-screen instead");
      window.reset();
      openOffscreen(w, h);
      return false;
    }
    fullscreen = full;
    adoptRenderer();
    return true;
  }

  bool ensureTarget() { return renderer || openOffscreen(offscreenWidth, offscreenHeight); }

  void outputSize(int& w, int& h) const {
    w = offscreenWidth;
    h = offscreenHeight;
    if (renderer) SDL_GetRendererOutputSize(renderer.get(), &w, &h);
  }

  Letterbox letterbox() const {
    int w = 0, h = 0;
    outputSize(w, h);
    return Letterbox::fit(std::max(w, 1), std::max(h, 1));
  }

  // ---- Drawing ----

  void setClip(const SDL_Rect& r) { SDL_RenderSetClipRect(renderer.get(), &r); }

  void tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
  }

  // The output pixel size of a local box's full width and height.
  static Vec2 pixelSize(const Affine2D& m, const LocalBox& b, const View& view) {
    const float ppu = view.pixelsPerUnit();
    const Vec2 ax = m.applyVector({1.0f, 0.0f}), ay = m.applyVector({0.0f, 1.0f});
    return {std::fabs(b.width()) * ax.length() * ppu, std::fabs(b.height()) * ay.length() * ppu};
  }

  // Draws (part of) a texture, or a plain colour when `texture` is null, over a local box of an
  // object whose world matrix is `m`; turned and mirrored with the object.
  void drawBox(SDL_Texture* texture, const SDL_Rect* src, const Affine2D& m, const LocalBox& b,
               Color color, bool flipX, const View& view, const SceneObject* owner) {
    if (color.a <= 0.0f) return;
    const Vec2 size = pixelSize(m, b, view);
    if (size.x < 0.25f || size.y < 0.25f) return;
    const Vec2 centre = view.toOutput(m.apply({(b.x0 + b.x1) / 2.0f, (b.y0 + b.y1) / 2.0f}));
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
    const SDL_FRect dst{centre.x - size.x / 2.0f, centre.y - size.y / 2.0f, size.x, size.y};
    if (inspector && owner) drawn.emplace_back(owner, project(m, b, view));
    if (!texture && !turned) {
      SDL_SetRenderDrawColor(renderer.get(), channel(color.r), channel(color.g), channel(color.b),
                             channel(color.a));
      const bool opaque = channel(color.a) == 255;
      if (opaque) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
      SDL_RenderFillRectF(renderer.get(), &dst);
      if (opaque) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
      return;
    }
    SDL_Texture* t = texture ? texture : white.get();
    if (!t) return;
    tint(t, color);
    if (!turned && !flipX) {
      int tw = 0, th = 0;
      SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
      if (!src && std::fabs(size.x - static_cast<float>(tw)) < 1.0f &&
          std::fabs(size.y - static_cast<float>(th)) < 1.0f) {
        // A picture made for this size lands on whole pixels, one to one: sharp, and the
        // software renderer's fast path.
        const SDL_Rect exact{
            static_cast<int>(std::lround(centre.x - static_cast<float>(tw) / 2.0f)),
            static_cast<int>(std::lround(centre.y - static_cast<float>(th) / 2.0f)), tw, th};
        SDL_RenderCopy(renderer.get(), t, nullptr, &exact);
        return;
      }
      SDL_RenderCopyF(renderer.get(), t, src, &dst);
    } else if (!src && drawTurnedCopy(t, size, centre, degrees, flipX, color)) {
      return;
    } else {
      SDL_RenderCopyExF(renderer.get(), t, src, &dst, degrees, nullptr,
                        flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
  }

  // Draws `t` turned through a cached, already turned copy; false when it cannot (then the caller
  // turns it on the fly).
  bool drawTurnedCopy(SDL_Texture* t, Vec2 size, Vec2 centre, float degrees, bool flipX,
                      Color color) {
    constexpr int kMaxSide = 2048;
    constexpr std::size_t kMaxTurned = 512;
    if (!softwareRenderer || size.x > kMaxSide || size.y > kMaxSide) return false;
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    const int whole = static_cast<int>(std::lround(degrees)) % 360;
    const TurnedKey key{t, w, h, whole < 0 ? whole + 360 : whole, flipX};
    auto it = turnedCopies.find(key);
    if (it == turnedCopies.end()) {
      if (turnedCopies.size() >= kMaxTurned) {
        auto oldest = std::min_element(
            turnedCopies.begin(), turnedCopies.end(),
            [](const auto& a, const auto& b) { return a.second.usedAt < b.second.usedAt; });
        turnedCopies.erase(oldest);
      }
      const double r = key.degrees * kPi / 180.0;
      const int tw =
          static_cast<int>(std::ceil(std::fabs(w * std::cos(r)) + std::fabs(h * std::sin(r))));
      const int th =
          static_cast<int>(std::ceil(std::fabs(w * std::sin(r)) + std::fabs(h * std::cos(r))));
      sdl::TexturePtr copy(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, tw, th));
      if (!copy) return false;
      SDL_Texture* previous = SDL_GetRenderTarget(renderer.get());
      SDL_Rect clip{};
      const bool clipped = SDL_RenderIsClipEnabled(renderer.get()) == SDL_TRUE;
      if (clipped) SDL_RenderGetClipRect(renderer.get(), &clip);
      SDL_SetRenderTarget(renderer.get(), copy.get());
      SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 0);
      SDL_RenderClear(renderer.get());
      // Copied as it is (no blending into the empty target); tinted when drawn.
      SDL_BlendMode mode{};
      SDL_GetTextureBlendMode(t, &mode);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
      tint(t, {1, 1, 1, 1});
      const SDL_FRect into{(tw - w) / 2.0f, (th - h) / 2.0f, static_cast<float>(w),
                           static_cast<float>(h)};
      SDL_RenderCopyExF(renderer.get(), t, nullptr, &into, key.degrees, nullptr,
                        flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
      SDL_SetTextureBlendMode(t, mode);
      SDL_SetRenderTarget(renderer.get(), previous);
      if (clipped) SDL_RenderSetClipRect(renderer.get(), &clip);
      SDL_SetTextureBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
      it = turnedCopies.emplace(key, Turned{std::move(copy), tw, th, 0}).first;
    }
    Turned& entry = it->second;
    entry.usedAt = world.time().frameCount;
    tint(entry.texture.get(), color);
    const SDL_Rect at{static_cast<int>(std::lround(centre.x - entry.w / 2.0f)),
                      static_cast<int>(std::lround(centre.y - entry.h / 2.0f)), entry.w, entry.h};
    SDL_RenderCopy(renderer.get(), entry.texture.get(), nullptr, &at);
    return true;
  }

  void drawImage(const Image& image, const View& view) {
    const SceneObject& o = image.object();
    const Affine2D m = o.worldMatrix();
    LocalBox b = rectBox(o);
    Color color = image.color;
    if (const auto* button = o.getComponent<Button>())
      color = multiply(color, button->currentTint());
    SDL_Texture* t = nullptr;
    if (image.sprite) {
      if (image.preserveAspect) b = fitAspect(b, sprites.nativeSize(image.sprite.source));
      t = sprites.texture(image.sprite.source, pixelSize(m, b, view));
      if (!t) return;  // the error is logged once by the cache
    }
    if (image.type == Image::Type::Filled) {
      const float fill = image.fill();
      if (fill <= 0.0f) return;
      b.x1 = b.x0 + b.width() * fill;
      if (t) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
        drawBox(t, &src, m, b, color, false, view, &o);
        return;
      }
    }
    drawBox(t, nullptr, m, b, color, false, view, &o);
  }

  void drawSprite(const SpriteRenderer& sr, const View& view) {
    if (!sr.sprite) return;
    const SceneObject& o = sr.object();
    Vec2 size = sr.size;
    if (size.x <= 0.0f || size.y <= 0.0f) {
      const Vec2 native = sprites.nativeSize(sr.sprite.source);
      size = native * (1.0f / kCanvasUnitsPerWorldUnit);
    }
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const LocalBox b{-size.x / 2.0f, -size.y / 2.0f, size.x / 2.0f, size.y / 2.0f};
    const Affine2D m = o.worldMatrix();
    SDL_Texture* t = sprites.texture(sr.sprite.source, pixelSize(m, b, view));
    if (t) drawBox(t, nullptr, m, b, sr.color, sr.flipX, view, &o);
  }

  void drawText(const Text& text, const View& view) {
    if (text.text.empty() || text.fontSize <= 0.0f) return;
    const SceneObject& o = text.object();
    const Affine2D m = o.worldMatrix();
    const float ppu = view.pixelsPerUnit();
    const float unitX = m.applyVector({1.0f, 0.0f}).length() * ppu;  // pixels per local unit
    const float unitY = m.applyVector({0.0f, 1.0f}).length() * ppu;
    if (unitX <= 0.0f || unitY <= 0.0f) return;
    const int pixels = static_cast<int>(std::lround(text.fontSize * unitY));
    if (pixels < 2) return;
    const LocalBox rect = rectBox(o);
    const int wrap = static_cast<int>(std::max(0.0f, rect.width() * unitX));
    const auto r = texts.render(text.text, std::min(pixels, 600), text.bold, wrap, text.align);
    if (!r.texture) return;
    const float w = static_cast<float>(r.width) / unitX, h = static_cast<float>(r.height) / unitY;
    float x0 = (rect.x0 + rect.x1 - w) / 2.0f;
    if (text.align == Text::Align::Left) x0 = rect.x0;
    if (text.align == Text::Align::Right) x0 = rect.x1 - w;
    const float y0 = (rect.y0 + rect.y1 - h) / 2.0f;
    drawBox(r.texture, nullptr, m, {x0, y0, x0 + w, y0 + h}, text.color, false, view, &o);
  }

  void drawParticles(const ParticleSystem& ps, const View& view, bool onCanvas) {
    if (ps.particles().empty()) return;
    const SceneObject& o = ps.object();
    // Speeds and sizes are canvas units; in the world they are world units x 108.
    const float unit = onCanvas ? 1.0f : 1.0f / kCanvasUnitsPerWorldUnit;
    const Affine2D m = o.worldMatrix();
    const float half = ps.size * unit / 2.0f;
    const LocalBox probe{-half, -half, half, half};
    SDL_Texture* t =
        ps.sprite ? sprites.texture(ps.sprite.source, pixelSize(m, probe, view)) : softDot.get();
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

  void drawCanvasTree(const SceneObject& o, const View& view) {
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
  bool pushMask(const SceneObject& o, const View& view) {
    const Quad q = project(o.worldMatrix(), rectBox(o), view);
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const Vec2& p : q.corners) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const SDL_Rect mask{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                        static_cast<int>(std::lround(x1 - x0)),
                        static_cast<int>(std::lround(y1 - y0))};
    SDL_Rect clipped{};
    if (!SDL_IntersectRect(&clips.back(), &mask, &clipped)) return false;
    clips.push_back(clipped);
    setClip(clipped);
    return true;
  }

  struct Scene {
    std::vector<const SpriteRenderer*> sprites;
    std::vector<const ParticleSystem*> particles;  // outside canvases
    std::vector<const Canvas*> canvases;           // root canvases only
  };

  void collect(const SceneObject& o, bool underCanvas, Scene& scene) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    if (!underCanvas) {
      if (const auto* cv = o.getComponent<Canvas>(); cv && cv->isActiveAndEnabled()) {
        scene.canvases.push_back(cv);
        underCanvas = true;
      }
    }
    for (const auto& c : o.components()) {
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      if (const auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) {
        scene.sprites.push_back(sr);
      } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
        if (!underCanvas) scene.particles.push_back(ps);
      }
    }
    for (const auto& ch : o.children()) collect(*ch, underCanvas, scene);
  }

  void render() {
    if (!ensureTarget()) return;
    ++frame;
    sprites.setFrame(frame);
    texts.setFrame(frame);
    drawn.clear();
    const auto now = std::chrono::steady_clock::now();
    if (lastDraw.time_since_epoch().count() != 0) {
      const float ms = std::chrono::duration<float, std::milli>(now - lastDraw).count();
      frameMs = frameMs <= 0.0f ? ms : frameMs * 0.9f + ms * 0.1f;
    }
    lastDraw = now;

    SDL_Renderer* r = renderer.get();
    const Letterbox box = letterbox();
    const SDL_Rect content = box.content();
    sprites.setOutputScale(box.scale);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const Camera* main = world.mainCamera();
    const Color bg = main ? main->backgroundColor : Color{0.1f, 0.1f, 0.1f, 1.0f};
    SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    // Opaque: written, not blended (the software renderer blends pixel by pixel otherwise).
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(r, &content);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    clips.assign(1, content);
    setClip(content);

    Scene scene;
    for (const auto* roots : {&world.roomRoots(), &world.keptRoots()})
      for (const auto& root : *roots) collect(*root, false, scene);

    const View mainView{main, box};
    std::stable_sort(scene.sprites.begin(), scene.sprites.end(), [](const auto* a, const auto* b) {
      return a->sortingOrder < b->sortingOrder;
    });
    for (const auto* sr : scene.sprites) drawSprite(*sr, mainView);
    for (const auto* ps : scene.particles) drawParticles(*ps, mainView, false);

    std::stable_sort(
        scene.canvases.begin(), scene.canvases.end(),
        [](const auto* a, const auto* b) { return a->sortingOrder < b->sortingOrder; });
    for (const auto* canvas : scene.canvases)
      drawCanvasTree(canvas->object(), View{canvas->boundCamera(), box});

    if (inspector) drawInspector(mainView);
    SDL_RenderSetClipRect(r, nullptr);
    if (!window) SDL_RenderFlush(r);
    drawnAtFrame = static_cast<std::int64_t>(world.time().frameCount);
    if (frame % kSweepFrames == 0) {
      dropTurned(kSweepFrames);
      sprites.dropUnused(kSweepFrames);
      texts.dropUnused(kSweepFrames);
    }
  }

  // Turned copies are keyed by their picture's texture, so they must go no later than the picture
  // can: a frame sooner than the sprite cache's own limit.
  void dropTurned(std::uint64_t frames) {
    const std::uint64_t now = world.time().frameCount;
    const std::uint64_t limit = frames > 1 ? frames - 1 : 0;
    std::erase_if(turnedCopies, [&](const auto& e) { return now - e.second.usedAt >= limit; });
  }

  void present() {
    if (window && renderer) SDL_RenderPresent(renderer.get());
  }

  // ---- Inspector ----

  void outline(const Quad& q, Color c) {
    SDL_SetRenderDrawColor(renderer.get(), channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    for (float d : {0.0f, 1.0f}) {
      SDL_FPoint pts[5];
      for (int i = 0; i < 5; ++i) pts[i] = {q.corners[i % 4].x + d, q.corners[i % 4].y + d};
      SDL_RenderDrawLinesF(renderer.get(), pts, 5);
    }
  }

  void drawInspector(const View& view) {
    const Color green{0.1f, 0.95f, 0.3f, 1.0f};
    std::vector<std::pair<const SceneObject*, Quad>> colliders;
    DumpContext ctx;
    world.forEachActive([&](SceneObject& o) {
      for (const auto& c : o.components()) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        const std::string_view type = c->typeName();
        constexpr std::string_view suffix = "Collider2D";
        const TypeInfo* info = c->typeInfo();
        if (!info || type.size() < suffix.size() || !type.ends_with(suffix)) continue;
        // Colliders are read through their declared fields: drawing does not know physics.
        const Json fields = info->dump(*c, ctx);
        Vec2 size = o.rect.size, offset;
        const auto read = [&](const char* name, Vec2& out) {
          if (!fields.contains(name)) return;
          const Json& v = fields[name];
          if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number() &&
              (v[0].get<float>() != 0.0f || v[1].get<float>() != 0.0f))
            out = {v[0].get<float>(), v[1].get<float>()};
        };
        read("size", size);
        read("offset", offset);
        if (fields.contains("radius") && fields["radius"].is_number()) {
          const float rr = fields["radius"].get<float>();
          size = {2.0f * rr, 2.0f * rr};
        }
        const LocalBox b{offset.x - size.x / 2.0f, offset.y - size.y / 2.0f,
                         offset.x + size.x / 2.0f, offset.y + size.y / 2.0f};
        colliders.emplace_back(&o, project(o.worldMatrix(), b, view));
      }
      return true;
    });
    for (const auto& [o, q] : colliders) outline(q, green);

    const Vec2 pointer = view.box.toOutput(world.input().pointerPosition());
    const SceneObject* hit = nullptr;
    for (auto it = drawn.rbegin(); it != drawn.rend() && !hit; ++it)
      if (inside(it->second, pointer)) hit = it->first;
    for (auto it = colliders.rbegin(); it != colliders.rend() && !hit; ++it)
      if (inside(it->second, pointer)) hit = it->first;

    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1f ms", static_cast<double>(frameMs));
    const std::string label = std::string(ms) + "   " + (hit ? hit->path() : std::string("-"));
    const int pixels = std::max(12, static_cast<int>(std::lround(30.0f * view.box.scale)));
    const auto text = texts.render(label, pixels, false, 0, Text::Align::Left);
    if (!text.texture) return;
    const float x = view.box.ox + 8.0f, y = view.box.oy + 8.0f;
    const SDL_FRect back{x - 4.0f, y - 2.0f, static_cast<float>(text.width) + 8.0f,
                         static_cast<float>(text.height) + 4.0f};
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 170);
    SDL_RenderFillRectF(renderer.get(), &back);
    tint(text.texture, {1.0f, 1.0f, 0.6f, 1.0f});
    const SDL_FRect dst{x, y, static_cast<float>(text.width), static_cast<float>(text.height)};
    SDL_RenderCopyF(renderer.get(), text.texture, nullptr, &dst);
  }

  // ---- Events ----

  Vec2 windowToReference(Vec2 p) const {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    outputSize(ow, oh);
    ww = ow;
    wh = oh;
    if (window) SDL_GetWindowSize(window.get(), &ww, &wh);
    // High-density displays have more output pixels than window points.
    const float sx = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.0f;
    return letterbox().toReference({p.x * sx, p.y * sy});
  }

  int fingerId(SDL_FingerID finger, bool pressing) {
    if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
    if (!pressing) return -1;
    // The first finger is the primary pointer unless the mouse is using it.
    int id = mouseHeld ? 1 : 0;
    const auto taken = [&](int v) {
      return std::any_of(fingers.begin(), fingers.end(),
                         [v](const auto& kv) { return kv.second == v; });
    };
    while (taken(id)) ++id;
    fingers[finger] = id;
    return id;
  }

  void setFullscreen(bool on) {
    fullscreen = on;
    if (window) SDL_SetWindowFullscreen(window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
};

RenderSystem::RenderSystem(World& world) : System(world), impl_(std::make_unique<Impl>(world)) {}

RenderSystem::~RenderSystem() = default;

bool RenderSystem::open(int width, int height, bool fullscreen) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (world_.options().headless) {
    impl_->fullscreen = fullscreen;
    return impl_->openOffscreen(width, height);
  }
  return impl_->openWindow(width, height, fullscreen);
}

bool RenderSystem::isOpen() const {
  return impl_->renderer != nullptr;
}

void RenderSystem::setFullscreen(bool on) {
  impl_->setFullscreen(on);
}

bool RenderSystem::fullscreen() const {
  return impl_->fullscreen;
}

void RenderSystem::setTitle(const std::string& title) {
  impl_->title = title;
  if (impl_->window) SDL_SetWindowTitle(impl_->window.get(), title.c_str());
}

bool RenderSystem::pollEvents() {
  if (!impl_->window) return true;  // headless input comes from tests and scripts
  Input& input = world_.input();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          input.pressKey("back");
        } else if (e.key.keysym.sym == SDLK_F11) {
          impl_->setFullscreen(!impl_->fullscreen);
          input.pressKey("f11");
        } else if (e.key.keysym.sym == SDLK_F1) {
          impl_->inspector = !impl_->inspector;
          input.pressKey("f1");
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events; SDL's copies of them as mouse events are skipped.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        {
          const Vec2 p =
              windowToReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
          impl_->mouseHeld = e.type == SDL_MOUSEBUTTONDOWN;
          if (impl_->mouseHeld)
            input.press(p, 0);
          else
            input.release(p, 0);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseHeld) break;
        input.move(
            windowToReference({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}), 0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(impl_->window.get(), &ww, &wh);
        const Vec2 p = windowToReference(
            {e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)});
        const int id = impl_->fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          input.press(p, id);
        } else if (e.type == SDL_FINGERMOTION) {
          input.move(p, id);
        } else {
          input.release(p, id);
          impl_->fingers.erase(e.tfinger.fingerId);
        }
        break;
      }
      default:
        break;
    }
  }
  return open;
}

bool RenderSystem::screenshot(const std::filesystem::path& file) {
  Impl& im = *impl_;
  if (!im.ensureTarget()) return false;
  // A window's back buffer is not kept after presenting: draw it again to read it.
  if (im.window || im.drawnAtFrame != static_cast<std::int64_t>(world_.time().frameCount))
    im.render();
  sdl::SurfacePtr copy;
  SDL_Surface* picture = im.offscreen.get();
  if (im.window) {
    int w = 0, h = 0;
    im.outputSize(w, h);
    copy.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!copy || SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                      copy->pixels, copy->pitch) != 0) {
      world_.log().error("screenshot " + file.string() +
                         ": cannot read the frame: " + SDL_GetError());
      im.present();
      return false;
    }
    picture = copy.get();
    im.present();
  }
  // Written under a temporary name and renamed, so a reader never sees half a file.
  const std::filesystem::path temp = file.string() + ".tmp";
  if (IMG_SavePNG(picture, temp.string().c_str()) != 0) {
    world_.log().error("screenshot " + file.string() + ": " + SDL_GetError());
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    world_.log().error("screenshot " + file.string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

void RenderSystem::drawNow() {
  impl_->render();
  impl_->present();
}

void RenderSystem::setInspector(bool on) {
  impl_->inspector = on;
}

bool RenderSystem::inspector() const {
  return impl_->inspector;
}

void RenderSystem::setDrawEveryFrame(bool on) {
  impl_->drawEveryFrame = on;
}

Vec2 RenderSystem::spriteSize(const Sprite& sprite) {
  if (sprite.empty()) return {};
  return impl_->sprites.nativeSize(sprite.source);
}

Vec2 RenderSystem::windowToReference(Vec2 windowPixel) const {
  return impl_->windowToReference(windowPixel);
}

int RenderSystem::textureCount() const {
  return impl_->sprites.count() + impl_->texts.count();
}

Color RenderSystem::pixelAt(Vec2 referencePixel) {
  Impl& im = *impl_;
  if (!im.renderer) return {0, 0, 0, 0};
  const Vec2 p = im.letterbox().toOutput(referencePixel);
  const SDL_Rect at{static_cast<int>(p.x), static_cast<int>(p.y), 1, 1};
  Uint8 px[4] = {0, 0, 0, 0};
  if (SDL_RenderReadPixels(im.renderer.get(), &at, SDL_PIXELFORMAT_RGBA32, px, 4) != 0)
    return {0, 0, 0, 0};
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

void RenderSystem::lateFrame(float dt) {
  for (auto* ps : world_.findObjectsOfType<ParticleSystem>())
    if (ps->isActiveAndEnabled()) ps->simulate(dt);
}

void RenderSystem::draw() {
  if (impl_->window) {
    if (world_.input().cursorVisible != impl_->cursorShown) {
      impl_->cursorShown = world_.input().cursorVisible;
      SDL_ShowCursor(impl_->cursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
    impl_->render();
    impl_->present();
  } else if (impl_->drawEveryFrame) {
    impl_->render();
  }
}

void RenderSystem::unloadUnusedAssets() {
  impl_->dropTurned(kRecentFrames);
  impl_->sprites.dropUnused(kRecentFrames);
  impl_->texts.dropUnused(kRecentFrames);
}

SUNNY_SYSTEM(RenderSystem, 500);

}  // namespace engine
