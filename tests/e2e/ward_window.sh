#!/usr/bin/env bash
# The patient ward in a real window under Xvfb, played with X input events: every toy clicked
# changes what is on the screen, a girl and a man carried from the strip lie down one in each bed
# with their own sleeping heads, and a tap on a head gets the man up again. Screenshots of each
# stage land in SHOTS-DIR; the final dump must show what the toys and the beds did.
# Usage: ward_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: ward_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

strip=Canvas/CharacterStrip/Rows
{ read -r girl_x girl_y; read -r man_x man_y; read -r bed1_x bed1_y; read -r bed2_x bed2_y
  read -r head2_x head2_y; } < <(ref_of 8-PatientWard $strip/Adults/Girl1 $strip/Parents/Man1 \
  Canvas/Room/Bed1 Canvas/Room/Bed2 Canvas/Room/SleepingHead2)

start_game --room 8-PatientWard --dump "$shots/ward-final.json"
wait_colour 1650 270 E3F2FD "the ward's wall"
sleep 0.5
import -window root "$shots/ward-window-1-start.png"

# Reference-pixel centres: name x y width height.
toys="door 100 665 190 390
plant 230 770 120 220
calendar 1280 430 130 150
tv 970 420 230 140
wall-heart 490 440 100 100
monitor-1 790 400 180 144
monitor-2 1590 400 180 144
patient-light-1 560 325 170 90
patient-light-2 1360 325 170 90
stool-1 920 850 120 130
stool-2 1690 850 120 130"
click 230 770  # the plant's first picture is the one it starts with
while read -r name x y _ _; do click "$x" "$y"; done <<<"$toys"
sleep 1.5
import -window root "$shots/ward-window-2-toys.png"
while read -r name x y w h; do
  check "the $name answered the click" ward-window-1-start.png ward-window-2-toys.png \
    "$(region "$x" "$y" "$w" "$h")" more
done <<<"$toys"

drag "$girl_x" "$girl_y" "$bed1_x" "$bed1_y"  # a girl into the first bed
sleep 0.6
drag "$man_x" "$man_y" "$bed2_x" "$bed2_y"  # a man into the second
sleep 0.8
import -window root "$shots/ward-window-3-beds.png"
check "the girl lies in the first bed" ward-window-2-toys.png ward-window-3-beds.png \
  "$(region 430 588 130 120)" more
check "the man lies in the second bed" ward-window-2-toys.png ward-window-3-beds.png \
  "$(region "$head2_x" "$head2_y" 130 120)" more
click "$head2_x" "$head2_y" 1.0  # a tap on his head: he gets up
import -window root "$shots/ward-window-4-up.png"
check "the man got up out of the second bed" ward-window-3-beds.png ward-window-4-up.png \
  "$(region "$head2_x" "$head2_y" 130 120)" more

if stop_game && ! python3 - "$shots/ward-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "8-PatientWard", d["room"]
heard = {s["name"] for s in d["sounds"]}
wanted = {"tv_clicked", "door", "rustle"}
assert wanted <= heard, ("not heard", wanted - heard)
objects = {o["path"]: o for o in d["objects"]}
def image(path):
    return next(c for c in objects[path]["components"] if c["type"] == "Image")["fields"]
assert objects["Canvas/Room/DoorOpen"]["activeSelf"], "the door should stand open"
assert objects["Canvas/Room/SleepingHead1"]["activeSelf"], "the girl should still sleep"
assert image("Canvas/Room/SleepingHead1")["sprite"] == "svg:gayni/heads/girl1.svg"
assert not objects["Canvas/Room/SleepingHead2"]["activeSelf"], "the man should be up"
assert objects["Canvas/ItemParent/Man1"]["activeSelf"], "the man should stand in the ward"
print("ok: the dump shows the ward's toys played, the girl asleep in bed 1 and the man up again")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: ward-window-1-start.png .. ward-window-4-up.png"
[ "$failures" -eq 0 ]
