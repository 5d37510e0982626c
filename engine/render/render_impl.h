#pragma once

// The drawing state behind RenderSystem, shared by its files only: render_system.cpp (targets:
// window or off-screen picture, and the system's calls), render_draw.cpp (the picture, in draw
// order), render_inspector.cpp (the F1 overlay).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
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
    turnedCopies.clear();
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

  void setClip(const SDL_Rect& r) { SDL_RenderSetClipRect(renderer.get(), &r); }

  void tint(SDL_Texture* t, Color c);

  // The output pixel size of a local box's full width and height.
  static Vec2 pixelSize(const Affine2D& m, const LocalBox& b, const View& view);

  // Draws (part of) a texture, or a plain colour when `texture` is null, over a local box of an
  // object whose world matrix is `m`; turned and mirrored with the object.
  void drawBox(SDL_Texture* texture, const SDL_Rect* src, const Affine2D& m, const LocalBox& b,
               Color color, bool flipX, const View& view, const SceneObject* owner);

  // Draws `t` turned through a cached, already turned copy; false when it cannot (then the caller
  // turns it on the fly).
  bool drawTurnedCopy(SDL_Texture* t, Vec2 size, Vec2 centre, float degrees, bool flipX,
                      Color color);

  void drawImage(const Image& image, const View& view);

  void drawSprite(const SpriteRenderer& sr, const View& view);

  void drawText(const Text& text, const View& view);

  void drawParticles(const ParticleSystem& ps, const View& view, bool onCanvas);

  void drawCanvasTree(const SceneObject& o, const View& view);

  // Narrows the clip to an object's rect; false (nothing pushed) when nothing is left.
  bool pushMask(const SceneObject& o, const View& view);

  struct Scene {
    std::vector<const SpriteRenderer*> sprites;
    std::vector<const ParticleSystem*> particles;  // outside canvases
    std::vector<const Canvas*> canvases;           // root canvases only
  };

  void collect(const SceneObject& o, bool underCanvas, Scene& scene);

  void render();

  // Turned copies are keyed by their picture's texture, so they must go no later than the picture
  // can: a frame sooner than the sprite cache's own limit.
  void dropTurned(std::uint64_t frames);

  void present() {
    if (window && renderer) SDL_RenderPresent(renderer.get());
  }

  // ---- Inspector ----

  void outline(const Quad& q, Color c);

  void drawInspector(const View& view);

  Vec2 windowToReference(Vec2 p) const;

  void setFullscreen(bool on);
};

}  // namespace engine
