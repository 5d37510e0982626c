#!/usr/bin/env bash
# Checks and previews the SVG sprites the way the game rasterises them (SDL2_image / nanosvg).
#   tools/preview_sprites.sh [FOLDER...]   e.g. tools/preview_sprites.sh reception ui
# Writes one PNG per sprite and a contact sheet per folder into $OUT (default /tmp/sprite_preview).
# Fails when a sprite uses markup the rasteriser ignores, or fails to load, or renders empty.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sprites="$root/content/sprites"
out="${OUT:-/tmp/sprite_preview}"
bin="$out/render_sprites"
mkdir -p "$out"

src="$root/tools/sprite_preview/render_sprites.cpp"
if [ ! -x "$bin" ] || [ "$src" -nt "$bin" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow -Werror "$src" -o "$bin" \
    $(pkg-config --cflags --libs SDL2_image sdl2)
fi

if [ $# -eq 0 ]; then
  mapfile -t folders < <(find "$sprites" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
else
  folders=("$@")
fi

status=0
for folder in "${folders[@]}"; do
  mapfile -t files < <(find "$sprites/$folder" -name '*.svg' | sort)
  [ ${#files[@]} -eq 0 ] && { echo "$folder: no sprites"; continue; }

  # nanosvg skips these silently, so a sprite using them would look wrong only in the game.
  if grep -lE '<(text|filter|mask|clipPath|use|image|pattern|style)[ >/]|class=' "${files[@]}"; then
    echo "$folder: the files above use markup the game cannot draw" >&2
    status=1
  fi
  for f in "${files[@]}"; do
    size=$(wc -c <"$f")
    [ "$size" -gt 12000 ] && echo "note: $f is $size bytes"
    grep -q 'viewBox=' "$f" || { echo "$f: no viewBox" >&2; status=1; }
  done

  rm -f "$out/${folder}__"*.png
  "$bin" "$out" "${files[@]}" || status=1

  # Checkerboard behind the sprites so transparent edges and gaps are visible.
  montage -label '%t' "$out/${folder}__"*.png -background '#d8d8d8' -texture pattern:checkerboard \
    -geometry '300x300+10+10' -tile 6x "$out/sheet_${folder}.png" 2>/dev/null || true
done
echo "previews in $out"
exit $status
