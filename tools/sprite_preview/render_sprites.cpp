// Renders SVG sprites through SDL2_image (the same rasteriser the game uses) and saves PNGs,
// so the art can be checked exactly as the game will draw it.
// Usage: render_sprites OUT_DIR FILE.svg...
// Each PNG is named after the sprite's folder and file (reception/desk.svg -> reception__desk.png).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::string pngName(const std::string& path) {
  // Keep the last folder so sprites with the same file name in different rooms do not clash.
  std::string p = path;
  if (p.size() > 4 && p.compare(p.size() - 4, 4, ".svg") == 0) p.resize(p.size() - 4);
  const auto last = p.find_last_of('/');
  if (last == std::string::npos) return p + ".png";
  const auto prev = p.find_last_of('/', last - 1);
  const std::string folder = p.substr(prev == std::string::npos ? 0 : prev + 1,
                                      last - (prev == std::string::npos ? 0 : prev + 1));
  return folder + "__" + p.substr(last + 1) + ".png";
}

// Share of pixels that are not fully transparent: a sprite that rendered to nothing shows 0.
double coverage(SDL_Surface* s) {
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return -1.0;
  long opaque = 0;
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) opaque += row[x * 4 + 3] != 0;
  }
  return static_cast<double>(opaque) / (static_cast<double>(rgba->w) * rgba->h);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE.svg...\n", argv[0]);
    return 2;
  }
  if (IMG_Init(0) < 0) return 1;  // SVG needs no init flag; this only readies the library.
  const std::string outDir = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string in = argv[i];
    SurfacePtr surface(IMG_Load(in.c_str()));
    if (!surface) {
      std::fprintf(stderr, "%s: cannot load: %s\n", in.c_str(), IMG_GetError());
      ++failures;
      continue;
    }
    const double cover = coverage(surface.get());
    const std::string out = outDir + "/" + pngName(in);
    if (IMG_SavePNG(surface.get(), out.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot save %s: %s\n", in.c_str(), out.c_str(), IMG_GetError());
      ++failures;
      continue;
    }
    std::printf("%-48s %5dx%-5d cover %5.1f%%%s\n", in.c_str(), surface->w, surface->h,
                cover * 100.0, cover <= 0.0 ? "  EMPTY" : "");
    if (cover <= 0.0) ++failures;
  }
  IMG_Quit();
  return failures == 0 ? 0 : 1;
}
