/*
 * Loads and saves the window's size and mode as a JSON object with three keys. Loading is all or
 * nothing: one missing or unfit value gives back the whole fallback.
 */
#include "app/window_state.h"

#include "engine/core/log.h"
#include "engine/store/json_file.h"

namespace app {

WindowState loadWindowState(const std::filesystem::path& file, const WindowState& fallback,
                            engine::Log& log) {
  std::string why;
  const auto doc = engine::readJsonFile(file, why);
  if (!doc) {
    // An empty reason means the fallback is used without a log entry.
    if (!why.empty()) log.refuse("window state " + file.string() + ": " + why + "; not used");
    return fallback;
  }
  WindowState s = fallback;
  try {
    // Whole numbers only: a double such as 1e20 does not fit an int.
    const auto& w = doc->at("width");
    const auto& h = doc->at("height");
    // Checked as long long before narrowing: 4294968576 could wrap to 1280 as an int, but here it
    // exceeds 8192 and is refused.
    if (!w.is_number_integer() || !h.is_number_integer() ||
        !windowSizeFits(w.get<long long>(), h.get<long long>()))
      throw std::out_of_range("a size of " + w.dump() + "x" + h.dump() + ", expected " +
                              kWindowSizeRule);
    s.width = w.get<int>();
    s.height = h.get<int>();
    s.fullscreen = doc->at("fullscreen").get<bool>();
  } catch (const std::exception& e) {
    log.refuse("window state " + file.string() + ": " + e.what() + "; not used");
    // Not s, whose width and height may already be set when fullscreen fails.
    return fallback;
  }
  return s;
}

void saveWindowState(const std::filesystem::path& file, const WindowState& state,
                     engine::Log& log) {
  std::string why;
  // These keys must match the ones loadWindowState reads.
  const nlohmann::json doc = {
      {"width", state.width}, {"height", state.height}, {"fullscreen", state.fullscreen}};
  if (!engine::writeJsonFile(file, doc, why)) log.error("window state not kept: " + why);
}

}  // namespace app
