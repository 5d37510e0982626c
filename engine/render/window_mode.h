#pragma once

// Full screen on and off for the game's window. Private to engine/render.

#include <SDL2/SDL.h>

namespace engine {

// Full screen that holds with or without a window manager. With one, SDL's desktop full screen
// asks it to cover the display. Without one (a bare X server, a kiosk session) nobody acts on that
// request, yet SDL takes the display's size as the window's: the picture is drawn for a screen the
// window does not cover, zoomed and cropped, and taps land beside the buttons. There the window
// is made borderless and moved over its display by the game itself, which an unmanaged window
// obeys at once.
class WindowMode {
 public:
  void setFullscreen(SDL_Window* window, bool on);
  // The window's size out of full screen: now, or from before full screen.
  void windowedSize(SDL_Window* window, int& width, int& height) const;

 private:
  bool byHand_ = false;  // full screen done without the window manager
  bool haveWindowed_ = false;
  SDL_Rect windowed_{};
};

// Whether an EWMH window manager runs on the window's X display (true off X11: SDL knows best).
bool hasWindowManager(SDL_Window* window);

}  // namespace engine
