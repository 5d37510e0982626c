#include "app/window_state.h"

#include "engine/core/log.h"
#include "engine/store/json_file.h"

namespace app {

namespace {

constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

}  // namespace

WindowState loadWindowState(const std::filesystem::path& file, const WindowState& fallback,
                            engine::Log& log) {
  std::string why;
  const auto doc = engine::readJsonFile(file, why);
  if (!doc) {
    if (!why.empty()) log.error("window state " + file.string() + ": " + why + "; not used");
    return fallback;
  }
  WindowState s = fallback;
  try {
    const int w = doc->at("width").get<int>();
    const int h = doc->at("height").get<int>();
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
      throw std::out_of_range("a size of " + std::to_string(w) + "x" + std::to_string(h));
    s.width = w;
    s.height = h;
    s.fullscreen = doc->at("fullscreen").get<bool>();
  } catch (const std::exception& e) {
    log.error("window state " + file.string() + ": " + e.what() + "; not used");
    return fallback;
  }
  return s;
}

void saveWindowState(const std::filesystem::path& file, const WindowState& state,
                     engine::Log& log) {
  std::string why;
  const nlohmann::json doc = {
      {"width", state.width}, {"height", state.height}, {"fullscreen", state.fullscreen}};
  if (!engine::writeJsonFile(file, doc, why)) log.error("window state not kept: " + why);
}

}  // namespace app
