// The settings files a player's machine keeps: the parents' settings and the window's last size.
#include "app/window_state.h"
#include "engine/core/log.h"
#include "engine/services/parent_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::scratch() / "settings.json";
  fuzz::writeFile(file, fuzz::text(data, size));
  engine::Log log;
  engine::ParentSettings settings(file, log);
  const auto values = settings.values();
  if (!(values.musicVolume >= 0.0f && values.musicVolume <= 1.0f)) __builtin_trap();
  const app::WindowState fallback{1280, 720, false};
  const app::WindowState s = app::loadWindowState(file, fallback, log);
  if (s.width < 64 || s.height < 64 || s.width > 16384 || s.height > 16384) __builtin_trap();
  return 0;
}
