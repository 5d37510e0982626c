// Animation clips and controllers: the same bytes read as a clip file and as a controller file
// (whose states may name that clip).
#include "engine/anim/animation.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World world([] {
    engine::WorldOptions o;
    o.contentDir = fuzz::scratch() / "content";
    std::filesystem::create_directories(o.contentDir / "rooms");
    return o;
  }());
  const auto anims = fuzz::scratch() / "content" / "anims";
  fuzz::writeFile(anims / "f.json", fuzz::text(data, size));
  fuzz::writeFile(anims / "f.controller.json", fuzz::text(data, size));
  engine::AnimationLibrary library(world);  // a fresh cache: every input is read anew
  library.clip("f");
  library.controller("f");
  world.log().clear();
  return 0;
}
