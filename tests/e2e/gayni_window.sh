#!/usr/bin/env bash
# The maternity ward in a real window under Xvfb, played with X input events: reached from the
# reception by its right arrow and the loading screen, then every toy clicked
# changes what is on the screen, the curtain closes over the bed and opens again; a mother carried
# into the bed has her baby behind the curtain, and a man carried there sleeps until a tap wakes him.
# Screenshots of each stage land in SHOTS-DIR; the final dump must show what the toys did.
# Usage: gayni_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: gayni_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

{ read -r mother_x mother_y; read -r man_x man_y; read -r head_x head_y; } < <(ref_of 6-Gayni \
  Canvas/CharacterStrip/Rows/Parents/Women1 Canvas/CharacterStrip/Rows/Parents/Man1 \
  Canvas/Room/SleepingHead)

start_game --room 2-Reception --dump "$shots/gayni-final.json"
wait_colour 1140 495 FFF0C9 "the reception"
sleep 0.5
read -r px py < <(at 1810 870)  # the reception's right arrow
xdotool mousemove --sync "$px" "$py" click 1
wait_colour 960 1040 FFD8C8 "the loading screen"
sleep 7
read -r px py < <(at 960 540)  # the loading screen waits for a tap
xdotool mousemove --sync "$px" "$py" click 1
wait_colour 1520 520 FDE3EC "the maternity ward's wall"
sleep 0.5
import -window root "$shots/gayni-window-1-start.png"

# Reference-pixel centres: name x y width height.
toys="lamp 230 365 240 240
cupboard 380 390 125 190
picture 1615 390 210 170
monitor 1400 405 230 190
door 145 665 200 390
tap 270 565 220 260
plant 540 730 150 260
patient-light 960 380 320 200
cradle 1380 775 150 170
toy1 1380 600 130 150
toy2 1530 600 130 150"
while read -r name x y _ _; do click "$x" "$y"; done <<<"$toys"
sleep 0.6
import -window root "$shots/gayni-window-2-toys.png"
while read -r name x y w h; do
  check "the $name answered the click" gayni-window-1-start.png gayni-window-2-toys.png \
    "$(region "$x" "$y" "$w" "$h")" more
done <<<"$toys"

# The coffee machine pours and the telephone rings for a second only.
click 1650 620
click 1825 650
import -window root "$shots/gayni-window-2b-ringing.png"
check "the coffee machine poured" gayni-window-2-toys.png gayni-window-2b-ringing.png \
  "$(region 1650 658 90 80)" more
check "the telephone rang" gayni-window-2-toys.png gayni-window-2b-ringing.png \
  "$(region 1825 650 140 112)" more

click 681 570  # the curtain, bunched at the left of the bed
sleep 0.8
import -window root "$shots/gayni-window-3-curtain.png"
check "the curtain closed over the bed" gayni-window-2-toys.png gayni-window-3-curtain.png \
  "$(region 960 700 400 200)" more
click 960 700  # the drawn curtain
sleep 0.8
import -window root "$shots/gayni-window-4-open.png"
check "the curtain opened again" gayni-window-2-toys.png gayni-window-4-open.png \
  "$(region 960 760 300 120)" same

drag "$mother_x" "$mother_y" 975 690  # a mother from the strip into the bed
sleep 0.8
import -window root "$shots/gayni-window-5-mother.png"
check "the curtain closed over the mother" gayni-window-4-open.png gayni-window-5-mother.png \
  "$(region 960 700 400 200)" more
sleep 1.5
import -window root "$shots/gayni-window-6-newborn.png"
check "the newborn came out from behind the curtain" gayni-window-5-mother.png \
  gayni-window-6-newborn.png "$(region 960 540 140 160)" more
click "$head_x" "$head_y" 0.8  # a tap on her sleeping head: she gets up
drag "$man_x" "$man_y" 975 690  # a man into the bed
sleep 0.8
import -window root "$shots/gayni-window-7-man.png"
check "the man lies in the bed with his own head" gayni-window-6-newborn.png \
  gayni-window-7-man.png "$(region "$head_x" "$head_y" 130 150)" more
click "$head_x" "$head_y" 0.8  # a tap wakes him
import -window root "$shots/gayni-window-8-awake.png"
check "the man got up" gayni-window-7-man.png gayni-window-8-awake.png \
  "$(region "$head_x" "$head_y" 130 150)" more

if stop_game && ! python3 - "$shots/gayni-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "6-Gayni", d["room"]
heard = {s["name"] for s in d["sounds"]}
wanted = {"lamp", "cabin", "door", "tap_water", "rustle", "coffee_pour", "cradle", "chime",
          "rattle", "monitor_beep", "curtain", "telephone"}
assert wanted <= heard, ("not heard", wanted - heard)
obj = {o["path"]: o for o in d["objects"]}
assert obj["Canvas/Room/DoorOpen"]["activeSelf"], "the door should stand open"
assert obj["Canvas/Room/LightCone"]["activeSelf"], "the patient light should be on"
gayni = next(c for c in obj["Gayni"]["components"] if c["type"] == "Gayni")["fields"]
assert gayni["chk_bed"] is True, gayni["chk_bed"]
assert "newborn" in heard, "the newborn should have cried"
assert obj["Canvas/ItemParent/Women1"]["activeSelf"] and obj["Canvas/ItemParent/Man1"]["activeSelf"], \
    "mother and man should be up again"
assert not obj["Canvas/Room/SleepingHead"]["activeSelf"], "the bed should be empty"
print("ok: the dump shows the ward with", len(heard), "different sounds heard, a birth and a nap")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: gayni-window-1-start.png .. gayni-window-8-awake.png"
[ "$failures" -eq 0 ]
