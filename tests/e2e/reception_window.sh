#!/usr/bin/env bash
# The reception in a real window with real X input: every tap toy clicked answers on screen, a coin
# dragged from the coin box into the fridge's slot buys a drink, the right arrow leads through the
# loading screen to the maternity ward and the map leads back.
# Usage: reception_window.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=${1:?usage: reception_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
. "$(dirname "$0")/window_lib.sh"

start_game --room 2-Reception --dump "$shots/reception-final.json"
wait_colour 1140 495 FFF0C9 "the reception"
sleep 1.0
import -window root "$shots/reception-window-1-start.png"

# name, click point, and the region that must change (reference pixels)
toys="lamp 830 525 880 560 150 150
plus-sign 1050 716 1050 716 100 100
wall-light-1 290 350 290 330 180 140
wall-light-3 1590 350 1590 330 180 140
tissues 1195 567 1195 525 60 50
token-machine 1420 711 1420 640 110 240
door-1 290 710 290 710 140 260
door-2 1590 710 1590 710 140 260
cupboard-3 901 716 901 716 140 100
cupboard-4 1199 716 1199 716 140 100
printer 480 368 480 440 70 60
coin-box 1419 480 1419 480 110 110"
while read -r name x y _ _ _ _; do click "$x" "$y"; done <<<"$toys"
sleep 0.7
import -window root "$shots/reception-window-2-toys.png"
while read -r name _ _ x y w h; do
  check "the $name answered the click" reception-window-1-start.png reception-window-2-toys.png \
    "$(region "$x" "$y" "$w" "$h")" more
done <<<"$toys"

click 1330 968  # the vacuum cleaner runs
click 1070 536  # the microphone speaks
click 960 562   # the telephone rings (for a second)
import -window root "$shots/reception-window-3-running.png"
check "the telephone rang" reception-window-2-toys.png reception-window-3-running.png \
  "$(region 960 562 130 100)" more
check "the vacuum cleaner ran" reception-window-2-toys.png reception-window-3-running.png \
  "$(region 1330 968 300 160)" more
sleep 2.2

drag 1398 458 704 512  # a coin from the open coin box into the fridge's slot
sleep 0.4
click 543 640          # the drink in the middle of the fridge
sleep 2.0
import -window root "$shots/reception-window-4-fridge.png"
check "a drink came out of the fridge" reception-window-3-running.png \
  reception-window-4-fridge.png "$(region 560 900 160 140)" more

click 1810 870  # the right arrow
wait_colour 960 1040 FFD8C8 "the loading screen"
sleep 7
click 960 540   # the loading screen waits for a tap
wait_colour 1520 520 FDE3EC "the maternity ward"
sleep 0.5
import -window root "$shots/reception-window-5-next-room.png"

click 1790 520  # the map
sleep 0.4
import -window root "$shots/reception-window-6-map.png"
click 510 450   # the reception's picture (first tile of the map)
wait_colour 960 1040 FFD8C8 "the loading screen again"
sleep 7
click 960 540
wait_colour 1140 495 FFF0C9 "back in the reception"
sleep 0.5
import -window root "$shots/reception-window-7-back.png"

if stop_game && ! python3 - "$shots/reception-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "2-Reception", d["room"]
heard = {s["name"] for s in d["sounds"]}
wanted = {"lamp", "telephone", "flight_schedule", "printer", "token", "cabin", "vacuum_cleaner",
          "walk_through"}
assert wanted <= heard, ("not heard", wanted - heard)
store = d["store"]
def value(key):
    v = store.get(key)
    return v["value"] if isinstance(v, dict) else v
assert value("fridge") == 10, ("fridge credit", store.get("fridge"))
assert value("vaccum") == 50, ("vacuum credit", store.get("vaccum"))
log = [l["text"] for l in d["log"]]
assert log.count("room opened: 9-Loading") == 2, log
assert "room opened: 6-Gayni" in log, log
print("ok: the dump shows", len(heard), "sounds heard, the fridge and vacuum credited, two trips")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: reception-window-1-start.png .. reception-window-7-back.png"
[ "$failures" -eq 0 ]
