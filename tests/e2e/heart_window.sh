#!/usr/bin/env bash
# The heart patient room in a real window under Xvfb, played with X input events: every toy
# clicked changes what is on the screen, a heart tapped goes and is counted, the curtain closes
# over the bed. Screenshots of each stage land in SHOTS-DIR; the final dump must show what the
# toys did.
# Usage: heart_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: heart_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

start_game --room 7-HeartPatient --dump "$shots/heart-final.json"
wait_colour 1420 400 FBE3E8 "the heart room's wall"
sleep 0.5
import -window root "$shots/heart-window-1-start.png"

# Reference-pixel centres: name x y width height.
toys="skeleton 310 430 150 220
wall-heart 490 400 130 130
light-box 820 420 320 200
lamp 1060 360 140 84
plant 300 770 150 260
door 120 665 200 390
heart 660 500 90 90"
while read -r name x y _ _; do click "$x" "$y"; done <<<"$toys"
click 1060 360  # the lamp's first picture is the one it starts with
sleep 0.6
import -window root "$shots/heart-window-2-toys.png"
while read -r name x y w h; do
  check "the $name answered the click" heart-window-1-start.png heart-window-2-toys.png \
    "$(region "$x" "$y" "$w" "$h")" more
done <<<"$toys"

click 1260 635  # the curtain, bunched at the left of the bed
sleep 0.6
import -window root "$shots/heart-window-3-curtain.png"
check "the curtain closed over the bed" heart-window-2-toys.png heart-window-3-curtain.png \
  "$(region 1470 640 300 200)" more

if stop_game && ! python3 - "$shots/heart-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "7-HeartPatient", d["room"]
heard = {s["name"] for s in d["sounds"]}
wanted = {"lamp", "cabin", "rustle", "star"}
assert wanted <= heard, ("not heard", wanted - heard)
obj = {o["path"]: o for o in d["objects"]}
assert obj["Canvas/Room/DoorOpen"]["activeSelf"], "the door should stand open"
assert "Canvas/Room/Heart0" not in obj, "the tapped heart should be gone"
assert obj["Canvas/Room/CurtainFull"]["activeSelf"], "the curtain should be drawn"
print("ok: the dump shows the heart room with", len(heard), "different sounds heard")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: heart-window-1-start.png .. heart-window-3-curtain.png"
[ "$failures" -eq 0 ]
