// Scenario scripts: parsed and checked against the game's rooms and types (not run).
#include "app/scenario.h"
#include "engine/core/json_read.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::scratch() / "script.json";
  fuzz::writeFile(file, fuzz::text(data, size));
  try {
    app::Scenario::load(file, fuzz::world());
  } catch (const app::ScriptError&) {
  }
  return 0;
}
