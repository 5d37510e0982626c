// Pictures: the bytes as an SVG, a PNG and a JPEG sprite and as a picture file named by its path,
// each measured and rasterised by a software renderer; and as a downloaded picture, checked and,
// when whole, kept as a JPEG as the feeds keep their icons.
#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/render/image_file.h"
#include "engine/render/sprite_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  static SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  const auto dir = fuzz::scratch() / "sprites";
  const auto bytes = fuzz::text(data, size);
  engine::svgDeclaredSize(bytes);
  if (engine::checkImage(bytes).error.empty()) {
    std::string why;
    engine::writeAsJpeg(bytes, fuzz::scratch() / "kept.jpg", why);
  }
  for (const char* name : {"p.svg", "p.png", "p.jpg"}) fuzz::writeFile(dir / name, bytes);
  engine::Log log;
  engine::SpriteCache cache(log, dir);
  cache.setRenderer(renderer);
  const std::string sources[] = {"svg:p.svg", "png:p.png", "jpg:p.jpg",
                                 "file:" + (dir / "p.png").string()};
  for (const auto& source : sources) {
    const engine::Vec2 native = cache.nativeSize(source);
    if (native.x > 0.0f) cache.texture(source, {64.0f, 64.0f});
  }
  return 0;
}
