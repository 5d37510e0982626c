// Drawing: the output (a window or an off-screen picture) and the system's calls.
#include "engine/render/render_impl.h"

#include <SDL2/SDL_image.h>

#include <algorithm>

#include "engine/store/file_write.h"

namespace engine {

namespace {
// `dropUnused` in the sprite cache drops an entry when its last use plus this is below the current
// frame: at frame 10 a texture last used at 6 goes and one used at 7 stays.
constexpr std::uint64_t kRecentFrames = 3;  // "recently used" for unloadUnusedAssets
}  // namespace

// Both ways of opening an output end here, once `renderer` is set. Textures belong to the renderer
// that made them, so the two built-in pictures are made again and both caches are told of the new
// one.
void RenderSystem::Impl::adoptRenderer() {
  SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  const bool known = SDL_GetRendererInfo(renderer.get(), &info) == 0;
  // Read back from the renderer rather than from the flags asked for, since `openWindow` may have
  // settled for the software one. If SDL cannot say, both count as false.
  softwareRenderer = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  vsync = known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  invalid = true;
  sprites.setRenderer(renderer.get());
  texts.setRenderer(renderer.get());
  // A plain white picture for coloured rectangles that turn, and a soft dot for particles.
  constexpr int kDot = 64;
  sdl::SurfacePtr dot(SDL_CreateRGBSurfaceWithFormat(0, kDot, kDot, 32, SDL_PIXELFORMAT_RGBA32));
  sdl::SurfacePtr plain(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32));
  // Without these surfaces the renderer still serves; only the two built-in textures are not made
  // here.
  if (!dot || !plain) return;
  SDL_FillRect(plain.get(), nullptr, SDL_MapRGBA(plain->format, 255, 255, 255, 255));
  auto* px = static_cast<Uint32*>(dot->pixels);
  for (int y = 0; y < kDot; ++y) {
    for (int x = 0; x < kDot; ++x) {
      // Measured at pixel centres, so the dot is symmetric: x = 0 gives -0.984 and x = 63 gives
      // +0.984.
      const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Solid out to r = 0.6, then fading to nothing at r = 1, so the corners stay clear. Squaring
      // softens the edge: r = 0.8 gives a = 0.5, drawn with alpha 0.25, which is 64 of 255.
      const float a = std::clamp((1.0f - r) * 2.5f, 0.0f, 1.0f);
      // `pitch` is in bytes and a row may be padded, so the row step is pitch / 4 pixels, not
      // kDot.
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

bool RenderSystem::Impl::openOffscreen(int w, int h) {
  // A renderer has to go before the window or surface it draws into, so this comes ahead of both
  // resets.
  dropRenderer();
  window.reset();
  // The same layout that `SpriteCache::make` converts pictures to, which the software renderer
  // blends fastest.
  offscreen.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (offscreen) renderer.reset(SDL_CreateSoftwareRenderer(offscreen.get()));
  if (!renderer) {
    world.log().error(std::string("drawing: cannot make an off-screen target: ") + SDL_GetError());
    offscreen.reset();
    return false;
  }
  // Stored only on success. `outputSize` and `windowedSize` start from these numbers.
  offscreenWidth = w;
  offscreenHeight = h;
  adoptRenderer();
  return true;
}

// Returns true only for a real window. After a fall back to an off-screen picture it returns false
// although drawing may work: `isOpen` tells whether there is a renderer, `hasWindow` whether there
// is a window.
bool RenderSystem::Impl::openWindow(int w, int h, bool full) {
  // The video subsystem is kept for later calls. A failed one is released below, so the next call
  // tries again.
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
  // Opened as a window, then made full screen the one way that works with or without a window
  // manager.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window.reset(
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
  if (window) {
    renderer.reset(
        SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    // The second try asks for neither acceleration nor vsync; `adoptRenderer` then records what
    // was really given, which decides `pacedByVsync`.
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!renderer) {
    world.log().error(std::string("drawing: cannot open a window: ") + SDL_GetError() +
                      "; drawing off-screen instead");
    window.reset();
    openOffscreen(w, h);
    return false;
  }
  adoptRenderer();
  setFullscreen(full);
  return true;
}

// Gives output pixels, not window points. The off-screen size stands in when there is no renderer
// to ask.
void RenderSystem::Impl::outputSize(int& w, int& h) const {
  w = offscreenWidth;
  h = offscreenHeight;
  if (renderer) SDL_GetRendererOutputSize(renderer.get(), &w, &h);
}

auto RenderSystem::Impl::letterbox() const -> Letterbox {
  int w = 0, h = 0;
  outputSize(w, h);
  // At least 1 by 1, because `toReference` divides by the scale, which a zero side would make 0.
  return Letterbox::fit(std::max(w, 1), std::max(h, 1));
}

auto RenderSystem::Impl::windowToReference(Vec2 p) const -> Vec2 {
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

void RenderSystem::Impl::setFullscreen(bool on) {
  fullscreen = on;
  invalid = true;
  windowMode.setFullscreen(window.get(), on);
}

RenderSystem::RenderSystem(World& world) : System(world), impl_(std::make_unique<Impl>(world)) {}

// Defined here because `Impl` is incomplete in the header, where `unique_ptr` could not delete it.
RenderSystem::~RenderSystem() = default;

bool RenderSystem::open(int width, int height, bool fullscreen) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (world_.options().headless) {
    // There is no window to change, so the wish is only recorded for `fullscreen()` to report.
    impl_->fullscreen = fullscreen;
    return impl_->openOffscreen(width, height);
  }
  return impl_->openWindow(width, height, fullscreen);
}

bool RenderSystem::hasWindow() const {
  return impl_->window != nullptr;
}

Vec2 RenderSystem::windowSize() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GetWindowSize(impl_->window.get(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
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

void RenderSystem::windowedSize(int& width, int& height) const {
  width = impl_->offscreenWidth;
  height = impl_->offscreenHeight;
  impl_->windowMode.windowedSize(impl_->window.get(), width, height);
}

// Kept even without a window: `openWindow` creates the next one with this title.
void RenderSystem::setTitle(const std::string& title) {
  impl_->title = title;
  if (impl_->window) SDL_SetWindowTitle(impl_->window.get(), title.c_str());
}

bool RenderSystem::screenshot(const std::filesystem::path& file) {
  const ScreenPixels pixels = capture();
  if (pixels.empty()) return false;
  std::string why;
  if (writePng(pixels, file, why)) return true;
  world_.log().error("screenshot " + file.string() + ": " + why);
  return false;
}

ScreenPixels RenderSystem::capture() {
  Impl& im = *impl_;
  ScreenPixels out;
  if (!im.ensureTarget()) return out;
  // A window's back buffer is not kept after presenting: it is read from its kept picture, drawn
  // up to date (or, without one, drawn again whole).
  if (im.window || im.drawnAtFrame != static_cast<std::int64_t>(world_.time().frameCount))
    im.render();
  int w = 0, h = 0;
  im.outputSize(w, h);
  // Widened before multiplying, so a large output cannot overflow `int`.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  // An output with no area counts as a failed read and comes back empty.
  const int ok =
      w > 0 && h > 0 ? im.readPixels(nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) : -1;
  // Presented after the read, and even when the read failed, so that the frame just drawn still
  // reaches the window.
  if (im.window) im.present();
  if (ok != 0) {
    world_.log().error(std::string("screen capture: cannot read the frame: ") + SDL_GetError());
    return out;
  }
  out.width = w;
  out.height = h;
  out.rgb = std::move(rgb);
  return out;
}

// The surface borrows the caller's pixels without copying them, so `pixels` must stay unchanged
// until this returns.
bool writePng(const ScreenPixels& pixels, const std::filesystem::path& file, std::string& why) {
  // SDL gets a bare pointer with no length, so a short buffer must be turned away here: 1920x1080
  // needs 6,220,800 bytes.
  if (pixels.empty() ||
      pixels.rgb.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 3) {
    why = "no picture to write";
    return false;
  }
  // SDL only reads the pixels through the surface.
  sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.rgb.data()), pixels.width, pixels.height, 24,
      pixels.width * 3, SDL_PIXELFORMAT_RGB24));
  if (!surface) {
    why = SDL_GetError();
    return false;
  }
  // Written whole, so a reader never sees half a file; a device or FIFO it names is written into.
  return writeFileWhole(
      file,
      [&surface](const std::filesystem::path& to, std::string& error) {
        // Saves to the path handed in, which may be a temporary one, not to `file`.
        if (IMG_SavePNG(surface.get(), to.string().c_str()) == 0) return true;
        error = SDL_GetError();
        return false;
      },
      why, SpecialTarget::WriteInPlace);
}

// Skips the "has it changed" test that `draw` makes, so it renders each time it is called.
void RenderSystem::drawNow() {
  impl_->render();
  impl_->present();
}

void RenderSystem::setPictureCache(const std::filesystem::path& dir) {
  impl_->sprites.setDiskCache(dir);
}

// The inspector is part of the picture, so switching it must force a redraw even if the world
// stands still.
void RenderSystem::setInspector(bool on) {
  impl_->inspector = on;
  impl_->invalid = true;
}

std::uint64_t RenderSystem::framesDrawn() const {
  return impl_->framesDrawn;
}

auto RenderSystem::drawStats() const -> DrawStats {
  return impl_->stats;
}

bool RenderSystem::pacedByVsync() const {
  return impl_->presentedOnVsync;
}

void RenderSystem::invalidate() {
  impl_->invalid = true;
}

bool RenderSystem::inspector() const {
  return impl_->inspector;
}

void RenderSystem::setDrawEveryFrame(bool on) {
  impl_->drawEveryFrame = on;
}

// Not const: the first question about a sprite loads it, which may read a file on this thread.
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

auto RenderSystem::pictureCounts() const -> PictureCounts {
  return {impl_->sprites.rasterised(), impl_->sprites.diskHits(), impl_->sprites.madeAhead()};
}

int RenderSystem::picturesPreparing() const {
  return impl_->sprites.preparing();
}

void RenderSystem::prepareRoom(const std::vector<std::shared_ptr<SceneObject>>& roots) {
  impl_->prepareRoom(roots);
}

// Reads what the renderer holds now and draws nothing first. On a 1280x720 output, reference (960,
// 540) reads pixel (640, 360). Transparent black means it could not be read, or that the pixel is
// just that.
Color RenderSystem::pixelAt(Vec2 referencePixel) {
  Impl& im = *impl_;
  if (!im.renderer) return {0, 0, 0, 0};
  const Vec2 p = im.letterbox().toOutput(referencePixel);
  const SDL_Rect at{static_cast<int>(p.x), static_cast<int>(p.y), 1, 1};
  Uint8 px[4] = {0, 0, 0, 0};
  if (im.readPixels(&at, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return {0, 0, 0, 0};
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

void RenderSystem::componentJoined(Component& c) {
  particles_.take(c);
}

void RenderSystem::lateFrame(float dt) {
  particles_.forEach([dt](ParticleSystem& ps) { ps.simulate(dt); });
}

void RenderSystem::draw() {
  // A room's first frame: what its scripts chose as it started, and what the room before kept
  // hidden, is asked for all at once, so that the workers make it side by side with this thread.
  if (const int changes = world_.rooms().changes(); changes != impl_->roomChangesSeen) {
    impl_->roomChangesSeen = changes;
    impl_->prepareRoom(world_.roomRoots());
    impl_->prepareRoom(world_.keptRoots());
  }
  if (impl_->window) {
    // SDL is called only when the wish differs from what was last applied.
    if (world_.input().cursorVisible != impl_->cursorShown) {
      impl_->cursorShown = world_.input().cursorVisible;
      SDL_ShowCursor(impl_->cursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
    // A still picture is not drawn again: the window sleeps through the frame instead.
    impl_->presentedOnVsync = false;
    // Returning here leaves `presentedOnVsync` false: nothing waited for the display, so the
    // caller has to pace this frame itself.
    if (!impl_->drawIfChanged()) return;
    impl_->present();
    impl_->presentedOnVsync = impl_->vsync;
  } else if (impl_->drawEveryFrame) {
    impl_->render();
  } else {
    return;
  }
  // Reached only when this call drew something, so the message waits past skipped frames and is
  // logged once.
  if (!impl_->firstDrawn) {
    impl_->firstDrawn = true;
    world_.log().info("first frame drawn");
  }
}

void RenderSystem::unloadUnusedAssets() {
  impl_->dropTurned(kRecentFrames);
  impl_->sprites.dropUnused(kRecentFrames);
  impl_->texts.dropUnused(kRecentFrames);
}

SUNNY_SYSTEM(RenderSystem, Drawing);

}  // namespace engine
