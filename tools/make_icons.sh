#!/usr/bin/env bash
# Renders the program's icon (packaging/sunny-hospital.svg) into the PNG sizes of the desktop's
# icon theme, through SDL2_image, the rasteriser the game itself uses. The PNGs are committed.
#   tools/make_icons.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/icon.cpp" <<'CPP'
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int size = std::atoi(argv[2]);
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  if (!in) return 1;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(in, size, size);
  SDL_RWclose(in);
  if (!s) { std::fprintf(stderr, "%s: %s\n", argv[1], IMG_GetError()); return 1; }
  const int rc = IMG_SavePNG(s, argv[3]);
  SDL_FreeSurface(s);
  return rc == 0 ? 0 : 1;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++20 -O2 "$work/icon.cpp" -o "$work/icon" $(pkg-config --cflags --libs SDL2_image sdl2)

for size in 16 32 48 64 128 256 512; do
  mkdir -p "$root/packaging/icons/${size}x${size}"
  "$work/icon" "$root/packaging/sunny-hospital.svg" "$size" \
    "$root/packaging/icons/${size}x${size}/sunny-hospital.png"
  echo "packaging/icons/${size}x${size}/sunny-hospital.png"
done
