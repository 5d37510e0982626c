/*
 * Empties SDL's queue on each poll() and passes presses, moves and releases on to the world's
 * Input. Mouse and fingers share one range of pointer ids: the mouse is 0, and fingerId() gives a
 * new finger the lowest free id it may have. mouseHeld_ and fingers_ outlast a poll, so a drag
 * over many frames keeps its id.
 */
#include "engine/render/window_events.h"

#include <algorithm>

namespace engine {

bool WindowEvents::poll() {
  if (!render_.hasWindow()) return true;
  Input& input = world_.input();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // The loop carries on, so events queued behind the quit still reach the input.
        open = false;
        break;
      case SDL_WINDOWEVENT:           // shown, uncovered, resized: the picture is drawn again
      case SDL_RENDER_TARGETS_RESET:  // the kept picture's pixels were lost: drawn whole again
        render_.invalidate();
        break;
      case SDL_KEYDOWN:
        // A held key repeats, which would flip full screen back and forth.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
          input.pressKey("back");
        } else if (e.key.keysym.sym == SDLK_F11) {
          render_.setFullscreen(!render_.fullscreen());
          input.pressKey("f11");
        } else if (e.key.keysym.sym == SDLK_F1 && world_.options().debug) {
          render_.setInspector(!render_.inspector());
          input.pressKey("f1");
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events; SDL's copies of them as mouse events are skipped.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        {
          const Vec2 p = render_.windowToReference(
              {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
          mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
          if (mouseHeld_)
            input.press(p, 0);
          else
            input.release(p, 0);
        }
        break;
      case SDL_MOUSEMOTION:
        // Motion without the button down is dropped, so hovering never reaches the input.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
        input.move(render_.windowToReference(
                       {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}),
                   0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Vec2 size = render_.windowSize();
        // SDL gives finger positions as fractions of the window: 0.5 across a window 800 wide is
        // 400.
        const Vec2 p = render_.windowToReference({e.tfinger.x * size.x, e.tfinger.y * size.y});
        const int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        // A move or release of a finger whose press was not recorded has no id.
        if (id < 0) break;
        if (e.type == SDL_FINGERDOWN) {
          input.press(p, id);
        } else if (e.type == SDL_FINGERMOTION) {
          input.move(p, id);
        } else {
          input.release(p, id);
          fingers_.erase(e.tfinger.fingerId);
        }
        break;
      }
      default:
        break;
    }
  }
  return open;
}

int WindowEvents::fingerId(SDL_FingerID finger, bool pressing) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!pressing) return -1;
  // If two fingers hold 0 and 1 and the first lifts, the next finger gets 0 again while the other
  // keeps 1. With the mouse held, the search starts at 1.
  int id = mouseHeld_ ? 1 : 0;
  const auto taken = [&](int v) {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [v](const auto& kv) { return kv.second == v; });
  };
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

}  // namespace engine
