/*
 * Takes a window in and out of full screen by one of two routes, through SDL or by resizing it
 * directly. hasWindowManager() picks the route on the way in, and byHand_ records it so that the
 * way out undoes the same one. windowed_ is filled before the window is changed, because its size
 * afterwards is the full screen one.
 */
#include "engine/render/window_mode.h"

#include <SDL2/SDL_syswm.h>
// Xlib last: its macros (None, Bool, Status) must not reach anything else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace engine {

bool hasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // True means the atom is looked up but not created: None shows that no client has ever named it
  // on this server.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

void WindowMode::setFullscreen(SDL_Window* window, bool on) {
  if (!window) return;
  // SDL's flag is not set when the window was enlarged by hand, so both are checked.
  const bool isFull = byHand_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (on == isFull) return;
  if (on) {
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    haveWindowed_ = true;
    if (hasWindowManager(window)) {
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    SDL_Rect display{};
    // On failure byHand_ is still false and the window untouched, so a later call can try again.
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
    byHand_ = true;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    return;
  }
  if (byHand_) {
    byHand_ = false;
    SDL_SetWindowBordered(window, SDL_TRUE);
  } else {
    SDL_SetWindowFullscreen(window, 0);
  }
  if (haveWindowed_) {
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
  }
}

void WindowMode::windowedSize(SDL_Window* window, int& width, int& height) const {
  const bool isFull =
      window && (byHand_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
  // With a null window neither branch runs and the caller's width and height keep their values.
  if (isFull && haveWindowed_) {
    width = windowed_.w;
    height = windowed_.h;
  } else if (window) {
    SDL_GetWindowSize(window, &width, &height);
  }
}

}  // namespace engine
