#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/input.h"
#include "engine/core/served_list.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace engine {

// A picture of the screen: 8 bits each of red, green and blue a pixel, no alpha, rows from the
// top. Empty when nothing could be read.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
  bool empty() const { return width <= 0 || height <= 0; }
};

// Writes the pixels as a PNG of 8-bit RGB without alpha, under a temporary name that is then
// renamed over `file`; false with the reason in `why` (a folder or file that cannot be written).
bool writePng(const ScreenPixels& pixels, const std::filesystem::path& file, std::string& why);

// Draws the world: canvases and sprite renderers, letterboxed 16:9 into the window (or into an
// off-screen software target in headless runs). The window's events are WindowEvents' work
// (window_events.h).
// Order: the camera's background, then world sprite renderers by sortingOrder (ties in hierarchy
// order) and world particle systems, then every root canvas by sortingOrder, each depth-first in
// hierarchy order (the last child on top), then the inspector.
class RenderSystem : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  // Opens a resizable window of that size (headless: an off-screen target, no display needed).
  bool open(int width, int height, bool fullscreen);
  bool isOpen() const;
  void setFullscreen(bool on);
  bool fullscreen() const;
  // The window's size out of full screen (what the next start opens with).
  void windowedSize(int& width, int& height) const;
  bool hasWindow() const;   // false headless or when drawing fell back to an off-screen picture
  Vec2 windowSize() const;  // in window points (high-density displays have more pixels)
  // Writes the last drawn frame as PNG; false (with a logged error) when it cannot.
  bool screenshot(const std::filesystem::path& file);
  // The whole last drawn frame at the output's resolution; empty (with a logged error) when it
  // cannot be read.
  ScreenPixels capture();
  // Draws now, outside the frame (for a screenshot right after a room change).
  void drawNow();
  // A window draws a frame only when its picture changed; this makes the next one draw (the
  // window was uncovered or resized).
  void invalidate();
  // The last frame was presented on a renderer that waits for the display: it needs no more pacing.
  bool pacedByVsync() const;
  // Frames drawn so far (a window leaves out those that would not change its picture).
  std::uint64_t framesDrawn() const;
  // What the last frame listed and drew: its draws, the pixels drawn again, whether it was drawn
  // whole, and the cached copies of pictures it made (for the frame bench).
  struct DrawStats {
    int draws = 0;
    std::int64_t pixelsDrawn = 0;
    bool whole = false;
    int copiesMade = 0;
  };
  DrawStats drawStats() const;
  void setInspector(bool on);
  bool inspector() const;
  // In headless runs nothing is drawn unless asked for (a screenshot) or this is on; a window
  // draws every frame whose picture changed.
  void setDrawEveryFrame(bool on);
  // Keeps rasterised pictures in `dir` between runs (see SpriteCache); empty: none are kept.
  void setPictureCache(const std::filesystem::path& dir);

  // The pixel size of a sprite's picture at the reference resolution (0, 0 when it cannot load).
  Vec2 spriteSize(const Sprite& sprite);
  // Window pixels to reference pixels (y down), letterbox included.
  Vec2 windowToReference(Vec2 windowPixel) const;
  int textureCount() const;  // textures built so far (cache size)
  // Vector pictures made so far: rasterised here, or read back from the disk cache.
  struct PictureCounts {
    int rasterised = 0;
    int fromDisk = 0;
    int madeAhead = 0;  // of both, made on the worker before they were drawn (prepareRoom)
  };
  PictureCounts pictureCounts() const;
  // Pictures of rooms prepared ahead that are not made yet.
  int picturesPreparing() const;
  // The colour of the last drawn frame at a reference pixel (for tests and screenshots checks).
  Color pixelAt(Vec2 referencePixel);
  void setTitle(const std::string& title);

  void lateFrame(float dt) override;
  void draw() override;
  void unloadUnusedAssets() override;
  void componentJoined(Component& c) override;
  // Makes the pictures the room's first frame draws on a worker thread, at the sizes drawn.
  void prepareRoom(const std::vector<std::shared_ptr<SceneObject>>& roots) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ServedList<ParticleSystem> particles_;
};

}  // namespace engine
