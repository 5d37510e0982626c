#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace app {

// What the command line asked for. Paths are as given; nothing is checked on disk here.
struct Options {
  bool fullscreen = false;
  bool debug = false;
  int windowWidth = 1280;
  int windowHeight = 720;
  bool windowGiven = false;  // --window: otherwise the size the player left the window at
  std::optional<std::variant<int, std::string>> room;  // index or name
  std::filesystem::path dataDir;                       // empty: the player's data folder
  bool mute = false;
  bool headless = false;
  bool drawEveryFrame = false;  // headless: draw every frame off-screen
  std::uint64_t seed = 1;
  bool seedGiven = false;
  std::filesystem::path script;
  std::filesystem::path dump;
  std::filesystem::path screenshot;
  bool schema = false;
  bool help = false;
  bool version = false;
};

// Parsed options, or the message that names the bad flag or value.
struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was good
};

ParseResult parseCommandLine(int argc, const char* const* argv);

// The text printed by --help.
std::string helpText(const std::string& program);

// The line printed by --version: "sunny-hospital 1.0.0".
std::string versionText();

}  // namespace app
