#pragma once

#include <SDL2/SDL.h>

#include <map>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

// The window's event pump: turns SDL's events into the world's Input (window pixels to reference
// pixels through the renderer's letterbox). Handles F11 (full screen) and, with
// WorldOptions::debug, F1 (the inspector) itself. Headless runs have no window and nothing to pump:
// their input comes from tests and scripts.
class WindowEvents {
 public:
  WindowEvents(World& world, RenderSystem& render) : world_(world), render_(render) {}

  // Feeds every waiting event into the input; false when the window was closed.
  bool poll();

 private:
  // SDL's fingers as touch ids; the first finger is the primary pointer unless the mouse is on it.
  int fingerId(SDL_FingerID finger, bool pressing);

  World& world_;
  RenderSystem& render_;
  std::map<SDL_FingerID, int> fingers_;
  bool mouseHeld_ = false;
};

}  // namespace engine
