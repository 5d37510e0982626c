// Room and prefab files: read, built, placed in the world for two frames, then taken away. A
// document without "objects" is taken as a prefab (an object description).
#include "engine/core/json_read.h"
#include "engine/core/rooms.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::World& world = fuzz::world();
  engine::Json doc;
  try {
    doc = engine::parseJsonText(fuzz::text(data, size));
  } catch (const engine::JsonReadError&) {
    return 0;
  }
  if (!doc.is_object() || !doc.contains("objects")) doc = {{"objects", engine::Json::array({doc})}};
  std::vector<std::shared_ptr<engine::SceneObject>> roots;
  try {
    roots = world.rooms().buildRoom(doc, "fuzz.json");
  } catch (const engine::RoomError&) {
    return 0;
  }
  for (auto& r : roots) world.adopt(r);
  world.stepFrames(2);
  for (auto& r : roots)
    if (!r->isDestroyed()) world.destroy(*r);
  world.stepFrames(1);
  world.log().clear();
  return 0;
}
