#!/usr/bin/env bash
# The flower shop and the garden in a real window under Xvfb, played with X input events: the
# lamps, cabinet doors and tap clicked; the walk to the garden by the right arrow; the five balloons
# let go; the brush dipped in two paint pots and rubbed over the picture with one long drag until
# it is painted. Screenshots of each stage land in SHOTS-DIR; the final dump must show the walk,
# the shop's sounds, the balloons flown, the picture's colour layer opaque and both credits stored.
# Usage: flowershop_garden_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without
# Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: flowershop_garden_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

# Moves the held mouse to reference point X Y.
hold_move() {
  local x y
  read -r x y < <(at "$1" "$2")
  xdotool mousemove --sync "$x" "$y"
  sleep "${3:-0.05}"
}

# ---- The flower shop --------------------------------------------------------------------------
start_game --room 4-FlowerShop --dump "$shots/flowershop-garden-window-final.json"
wait_colour 90 560 FFE6EE "the flower shop's wall"
sleep 0.5
import -window root "$shots/flowershop-window-1.png"
for x in 400 760 1100; do click "$x" 300; done   # the three lamps
for x in 1215 1365 1515 1665; do click "$x" 630; done   # the four cabinet doors
click 196 510 0.4   # the water tap
import -window root "$shots/flowershop-window-2.png"
sleep 1.2
check "the first lamp shines" flowershop-window-1.png flowershop-window-2.png "$(region 400 560 300 200)" more
check "the first door is open" flowershop-window-1.png flowershop-window-2.png "$(region 1215 630 150 300)" more
check "the water runs" flowershop-window-1.png flowershop-window-2.png "$(region 241 650 50 100)" more
check "the floor by the cooler stayed" flowershop-window-1.png flowershop-window-2.png "$(region 1450 1000 150 80)" same

# On to the garden by the right arrow, through the loading screen.
click 1820 970 0.5
# ---- The garden -------------------------------------------------------------------------------
wait_colour 1500 1050 84CB74 "the garden after the walk from the shop"
sleep 0.5
import -window root "$shots/garden-window-1.png"
# The balloons, the front one first; each flies off before the next is clicked.
for b in "810 430" "765 370" "715 445" "665 355" "610 390"; do
  read -r bx by <<<"$b"
  click "$bx" "$by" 0.7
done
# The brush from its jar into the pink pot, then the red one, then one long rub over the picture.
read -r px py < <(at 120 650)
xdotool mousemove --sync "$px" "$py" mousedown 1
sleep 0.15
hold_move 400 620 0.05
hold_move 900 845 0.4
hold_move 600 700 0.05
hold_move 340 845 0.4
hold_move 300 360 0.1
for _ in $(seq 14); do
  for x in 340 380 420 460 500 460 420 380 340 300; do hold_move "$x" 390 0.02; done
done
import -window root "$shots/garden-window-2.png"
xdotool mouseup 1
sleep 1.0
import -window root "$shots/garden-window-3.png"
check "the balloons have flown" garden-window-1.png garden-window-3.png "$(region 700 330 300 200)" more
check "the picture is painted" garden-window-1.png garden-window-3.png "$(region 400 560 260 300)" more
# A brush stroke on the fountain would change thousands of pixels; a drifting leaf changes a few hundred.
check "the fountain stayed" garden-window-1.png garden-window-3.png "$(region 1120 700 200 120)" same 1500
if stop_game && ! python3 - "$shots/flowershop-garden-window-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "5-Garden", d["room"]
obj = {o["path"]: o for o in d["objects"]}
layer = next(c for c in obj["Canvas/Room/CharacterImgs"]["components"] if c["type"] == "Image")
alpha = layer["fields"]["color"][3]
assert alpha >= 1.0, ("the colour layer is not opaque", alpha)
assert layer["fields"]["sprite"] == "svg:garden/paint_boy_0.svg", layer["fields"]["sprite"]
for i in range(1, 6):
    assert f"Canvas/ItemParent/Balloon{i}" in obj, f"balloon {i} did not fly"
log = [l["text"] for l in d["log"]]
assert "room opened: 4-FlowerShop" in log and "room opened: 9-Loading" in log, log
names = [s["name"] for s in d["sounds"]]
for clip in ("lamp", "cabin", "coffee_pour", "balloon", "painting"):
    assert clip in names, (clip, names)
store = d["store"]
def stored(key):
    v = store.get(key)
    return v.get("value") if isinstance(v, dict) else v
assert stored("baloons") == 50, store
assert stored("colour") == 50, store
print("ok: the dump shows the walk from the shop (lamp, door and tap heard), five balloons flown, the picture painted (alpha", round(alpha, 2),
      ") and the credits baloons 50, colour 50")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: flowershop-window-1.png flowershop-window-2.png garden-window-1.png" \
  "garden-window-2.png garden-window-3.png"
[ "$failures" -eq 0 ]
