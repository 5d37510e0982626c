#pragma once

// The drawing state behind RenderSystem, shared by its files only: render_system.cpp (targets:
// window or off-screen picture, and the system's calls), render_draw.cpp (the picture, in draw
// order), render_debug_view.cpp (the F1 overlay).

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_fit.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"
#include "engine/render/window_mode.h"
#include "engine/ui/ui.h"

namespace engine {

struct RenderSystem::Impl {
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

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
  // Copies of pictures, for renderers that draw in software: turning a picture there means making
  // a rotated copy on every draw, stretching one means stretching it through temporary pictures
  // on every draw, and tinted pixels blend several times slower than plain ones. So each picture
  // is turned once per size and whole degree, and stretched and tinted once per size and tint.
  struct CopyKey {
    SDL_Texture* texture;
    int w, h, degrees;
    bool flip;
    bool straight;       // stretched and tinted, not turned
    std::uint32_t tint;  // RGBA baked into a straight copy; turned ones are tinted when drawn
    auto operator<=>(const CopyKey&) const = default;
  };
  struct Copy {
    sdl::TexturePtr texture;
    int w = 0, h = 0;
    std::uint64_t usedAt = 0;  // world frame
  };
  static constexpr int kMaxCopySide = 2048;
  static constexpr std::size_t kMaxCopies = 512;
  static constexpr std::int64_t kMaxCopyPixels = std::int64_t{16} << 20;  // 64 MiB
  std::vector<std::pair<CopyKey, Copy>> copies;                           // sorted by key
  std::int64_t copyPixels = 0;                                            // of the copies made
  // Straight copies asked for and not made, on this drawn frame and the one before: one is made
  // when a picture is drawn so on two frames running, not for each frame of a tween or a fade.
  static constexpr std::size_t kAskedKept = 64;
  std::vector<CopyKey> askedNow, askedBefore;
  std::uint64_t askedFrame = 0;  // the world frame askedNow is of
  bool softwareRenderer = false;
  bool vsync = false;             // presenting waits for the display
  bool presentedOnVsync = false;  // the last frame did
  bool firstDrawn = false;        // the log says when, once (start-up is timed by it)
  int roomChangesSeen = 0;        // Rooms::changes() when a room's first frame was last asked for
  SpriteCache sprites;
  TextCache texts;

  std::string title = "Sunny Hospital";
  int offscreenWidth = kDefaultWidth;
  int offscreenHeight = kDefaultHeight;
  bool fullscreen = false;
  WindowMode windowMode;
  bool inspector = false;
  bool drawEveryFrame = false;
  std::uint64_t frame = 0;
  std::int64_t drawnAtFrame = -1;  // world frame of the last drawing
  std::vector<SDL_Rect> clips;
  std::vector<std::pair<const SceneObject*, Quad>> drawn;  // this frame, for the inspector
  std::chrono::steady_clock::time_point lastDraw{};
  float frameMs = 0.0f;
  bool cursorShown = true;  // what SDL was last told

  // ---- Targets ----

  void dropRenderer() {
    kept.reset();
    haveLast = false;
    copies.clear();
    copyPixels = 0;
    sprites.setRenderer(nullptr);
    texts.setRenderer(nullptr);
    white.reset();
    softDot.reset();
    renderer.reset();
  }

  void adoptRenderer();

  bool openOffscreen(int w, int h);

  bool openWindow(int w, int h, bool full);

  bool ensureTarget() { return renderer || openOffscreen(offscreenWidth, offscreenHeight); }

  void outputSize(int& w, int& h) const;

  Letterbox letterbox() const;

  // ---- Drawing ----

  void tint(SDL_Texture* t, Color c);

  // The output pixel size of a local box's full width and height.
  static Vec2 pixelSize(const Affine2D& m, const LocalBox& b, const View& view);

  // Adds the draw of (part of) a texture, or a plain colour when `texture` is null, over a local
  // box of an object whose world matrix is `m`; turned and mirrored with the object.
  // `opaque`: the texture covers every pixel, so at full strength it is copied without blending.
  void drawBox(SDL_Texture* texture, const SDL_Rect* src, const Affine2D& m, const LocalBox& b,
               Color color, bool flipX, const View& view, const SceneObject* owner,
               bool opaque = false);

  // Narrows a box far larger than the output to the part that can show (see drawBox).
  bool cutToOutput(SDL_Texture* t, const SDL_Rect* src, float degrees, bool flipX, int outW,
                   int outH, Vec2& size, Vec2& centre, SDL_Rect& cut);
  // Cached copies of `t`, already turned, or stretched and tinted; null when there is none (then
  // the picture itself is drawn).
  Copy* turnedCopy(SDL_Texture* t, Vec2 size, float degrees, bool flipX);
  Copy* straightCopy(SDL_Texture* t, const SDL_Rect& at, Color color);
  sdl::TexturePtr makeCopy(SDL_Texture* t, int w, int h, bool withTint);
  sdl::TexturePtr turnCopy(SDL_Texture* t, int tw, int th, int w, int h, int degrees, bool flipX);
  std::vector<std::uint32_t> turnFrom, turnInto;  // its pixels, kept for the next one
  Copy* findCopy(const CopyKey& key);
  Copy* keepCopy(const CopyKey& key, sdl::TexturePtr texture, int w, int h);
  static bool tinted(Color c);

  LocalBox imageBox(const Image& image);
  std::optional<LocalBox> spriteBox(const SpriteRenderer& sr);
  void drawImage(const Image& image, const Button* button, const View& view);

  void drawSprite(const SpriteRenderer& sr, const View& view);

  void drawText(const Text& text, const View& view);

  void drawParticles(const ParticleSystem& ps, const View& view, bool onCanvas);

  // A root canvas's tree, listed in drawing order: kept until the world's structure changes.
  struct Listed {
    enum class Kind : std::uint8_t { Image, Text, Particles, Mask, Unmask };
    Kind kind;
    const Component* item;  // Mask: the RectMask; Unmask: null
    const Button* button;   // Image: the button on its object, which tints it
    int unmask;             // Mask: the index of its Unmask
  };
  std::vector<Listed> listed;
  std::uint64_t listedVersion = 0;  // World::structureVersion() it was listed at
  void listCanvasTree(const SceneObject& o, std::vector<Listed>& into);
  void drawListed(int from, int to, const View& view);

  // Narrows the clip to an object's rect; false (nothing pushed) when nothing is left.
  bool pushMask(const SceneObject& o, const View& view);

  template <class T>
  struct Ordered {
    int order;  // sortingOrder
    int index;  // hierarchy order
    const T* item;
    int from, to;  // a canvas's part of `listed`
  };
  // What is drawn, listed again when the world's structure changes (and kept so that a steady
  // frame allocates nothing).
  struct Scene {
    std::vector<Ordered<SpriteRenderer>> sprites;
    std::vector<const ParticleSystem*> particles;  // outside canvases
    std::vector<Ordered<Canvas>> canvases;         // root canvases only
  };
  Scene scene;
  Color background;

  void collect(const SceneObject& o, bool underCanvas, Scene& into);
  // Pictures of a room built but not in the world yet, made ahead (see SpriteCache::prepare).
  void prepareRoom(const std::vector<std::shared_ptr<SceneObject>>& roots);
  void prepareTree(const SceneObject& o, const Affine2D& parent, bool underCanvas,
                   const View& view);

  // ---- A frame: its draws listed, compared with the last frame drawn, and only what changed
  // drawn again ----
  //
  // The target keeps its pixels from frame to frame (a window draws into a kept texture, copied
  // to it whole), so a frame redraws only the damage: the pixels of draws added, gone, changed or
  // moved in the order, with the background under them, each draw clipped to the damage. That
  // gives the pixels a whole redraw gives only where clipping a draw changes none of its pixels
  // inside the clip: so a stretched or freely turned draw that touches the damage makes its whole
  // rect damage.
  enum class Way : std::uint8_t { Fill, Copy, CopyF, CopyEx };
  struct DrawCall {
    SDL_Texture* texture = nullptr;  // null for a fill
    SDL_Rect src{};                  // w == 0: the whole texture
    SDL_FRect dst{};                 // Fill, CopyF, CopyEx
    SDL_Rect at{};                   // Copy: one to one, on whole pixels
    SDL_Rect clip{};                 // in force
    SDL_Rect reach{};                // the output pixels it can touch, within its clip
    float degrees = 0.0f;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  // the texture's, for this draw
    Way way = Way::Fill;
    bool flipX = false;
    bool exact = true;       // clipped, its pixels within the clip are those drawn whole
    std::uint64_t hash = 0;  // of all of the above that decides its pixels
  };
  static constexpr std::size_t kCallsReserved = 4096;
  // Enough that a frame's scattered changes (a dozen pictures pulsing about the room, the strip's
  // people blinking together) keep rects of their own: merged to fewer, they drew twice the pixels.
  static constexpr int kMaxDamage = 32;
  std::vector<DrawCall> calls, lastCalls;  // this frame's; the last drawn frame's
  // The comparison's working lists, reserved with the calls.
  std::vector<std::pair<std::uint64_t, int>> byHashNow, byHashLast;
  bool nowSorted = false, lastSorted = false;  // byHashNow is of calls, byHashLast of lastCalls
  std::vector<int> matched;  // for each call, the last frame's call it matches, or -1
  std::vector<int> runTails, runBefore;
  std::vector<bool> onRun;
  std::array<SDL_Rect, kMaxDamage> damage{};
  int damageCount = 0;
  bool haveLast = false;  // lastCalls is what the target shows
  Color lastBackground;
  int lastW = 0, lastH = 0;
  std::uintptr_t textureIds = 0;
  sdl::TexturePtr kept;  // a window's picture, kept between frames

  // Lists this frame's draws (no pixels drawn).
  void paint();
  // Plans the damage against the last frame; true when the frame is drawn whole.
  bool planDamage();
  void addDamage(SDL_Rect r);
  // Draws the frame: whole, or only the damage.
  void replay(bool whole);
  void replayIn(const SDL_Rect& area, const DrawCall*& lastClip);
  void execute(const DrawCall& c);
  std::uintptr_t textureId(SDL_Texture* t);
  // A window draws into `kept`, made at the output's size; false when it was just made (its
  // frame is drawn whole) or cannot be (the window is drawn whole on every frame, as it was).
  bool useKept();

  void beginFrame();
  void endFrame();
  // Draws the frame; with `onlyIfChanged`, not when it would show what the target shows.
  bool drawFrame(bool onlyIfChanged);
  void render() { drawFrame(false); }
  // A window's frame: drawn only when it would differ from the one last drawn (or the window
  // needs it drawn again).
  bool drawIfChanged() { return drawFrame(true); }
  bool invalid = true;  // the window lost its picture, or its size or mode changed
  std::uint64_t framesDrawn = 0;
  RenderSystem::DrawStats stats;  // of the last frame listed
  int copiesMade = 0;             // so far

  // Turned copies are keyed by their picture's texture, so they must go no later than the picture
  // can: a frame sooner than the sprite cache's own limit.
  void dropTurned(std::uint64_t frames);

  // Shows a window's frame: its kept picture copied to it whole.
  void present();
  // Reads pixels of the last drawn frame (a window's from its kept picture).
  int readPixels(const SDL_Rect* area, Uint32 format, void* pixels, int pitch);

  // ---- Inspector ----

  void outline(const Quad& q, Color c);

  void drawInspector(const View& view);

  Vec2 windowToReference(Vec2 p) const;

  void setFullscreen(bool on);
};

}  // namespace engine
