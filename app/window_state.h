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

// The saved state, or `fallback` when there is none; a broken file is logged and replaced at exit.
WindowState loadWindowState(const std::filesystem::path& file, const WindowState& fallback,
                            engine::Log& log);
void saveWindowState(const std::filesystem::path& file, const WindowState& state, engine::Log& log);

}  // namespace app
