#!/usr/bin/env bash
# Makes the icons of the cross-promotion feeds that ship with the game (content/promo/): our
# studio's other apps, one still PNG, one JPEG and one animated GIF. Needs ImageMagick.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/content/promo"
mkdir -p "$out"

tile() {  # tile <file> <background> <drawing...>
  local file=$1 bg=$2
  shift 2
  convert -size 256x256 xc:none -fill "$bg" -stroke '#5a4632' -strokewidth 8 \
    -draw 'roundrectangle 6,6 250,250 48,48' "$@" "$file"
}

# A farm: a red barn under a sun.
tile "$out/farm.png" '#bfe8a8' \
  -stroke '#5a4632' -strokewidth 6 -fill '#ffd23f' -draw 'circle 196,64 220,64' \
  -fill '#e4572e' -draw 'polygon 56,120 128,64 200,120 200,208 56,208' \
  -fill '#fff4e0' -draw 'rectangle 104,148 152,208'

# A bakery: a round loaf with cuts (a JPEG: no transparency, on cream).
convert -size 256x256 xc:'#fff4e0' -fill '#f6c28b' -stroke '#5a4632' -strokewidth 8 \
  -draw 'roundrectangle 6,6 250,250 48,48' -fill '#c9844a' -strokewidth 6 \
  -draw 'ellipse 128,150 92,60 0,360' -fill none -stroke '#8a5a2b' -strokewidth 8 \
  -draw 'line 84,130 104,170' -draw 'line 120,124 140,168' -draw 'line 156,130 176,170' \
  -quality 90 "$out/bakery.jpg"

# A zoo: a ball that bounces, eight frames of 0.1 s.
frames=()
for i in 0 1 2 3 4 5 6 7; do
  y=$(python3 -c "import math; print(int(190 - 110 * abs(math.sin(math.pi * $i / 8))))")
  f="$(mktemp --suffix=.png)"
  tile "$f" '#a8d8f0' -stroke '#5a4632' -strokewidth 6 -fill '#ff8fab' \
    -draw "circle 128,$y 128,$((y + 36))" -fill '#7a5c3e' -draw 'rectangle 40,226 216,234'
  frames+=("$f")
done
convert -delay 10 -loop 0 -dispose background "${frames[@]}" "$out/zoo.gif"
rm -f "${frames[@]}"
echo "icons written to $out"
