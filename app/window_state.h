#pragma once

#include <filesystem>

namespace engine {
class Log;
}

namespace app {

// The window as the player left it, kept in the config folder (window.json) for the next start.
struct WindowState {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Window and picture sizes the game accepts, from the command line or the saved state: no side
// under 64 pixels or over 8192, and no more pixels than an 8K screen (a headless picture of
// 16384x16384 would take gigabytes and a minute a frame).
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;
inline constexpr long long kMaxWindowPixels = 7680LL * 4320LL;
inline bool windowSizeFits(long long width, long long height) {
  return width >= kMinWindowSide && height >= kMinWindowSide && width <= kMaxWindowSide &&
         height <= kMaxWindowSide && width * height <= kMaxWindowPixels;
}
inline constexpr const char* kWindowSizeRule =
    "WIDTHxHEIGHT between 64x64 and 8192x8192, at most 7680x4320 pixels in all";

// The saved state, or `fallback` when there is none; a broken file is logged and replaced at exit.
WindowState loadWindowState(const std::filesystem::path& file, const WindowState& fallback,
                            engine::Log& log);
void saveWindowState(const std::filesystem::path& file, const WindowState& state, engine::Log& log);

}  // namespace app
