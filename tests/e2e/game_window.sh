#!/usr/bin/env bash
# The game as a child meets it, in a real window under Xvfb driven by X input events: the splash,
# the main menu after it, a click on play, the reception, and an apple dragged from the desk onto
# the floor. Screenshots of each stage land in SHOTS-DIR; the final dump must show the reception,
# the apple on the floor and a drop click heard.
# Usage: game_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: game_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

start_game --dump "$shots/game-final.json"

# Each room shows its own colour at one spot: the splash's sky, the menu's hospital wall, the
# reception's wall.
wait_colour 1140 495 E6F6FF "the splash"
import -window root "$shots/game-1-splash.png"
wait_colour 1140 495 FFF8EE "the main menu after the splash"
sleep 0.5
import -window root "$shots/game-2-menu.png"

read -r px py < <(at 1518 785)  # the play button
xdotool mousemove --sync "$px" "$py" click 1
wait_colour 1140 495 FFF0C9 "the reception after play"
sleep 1.0
import -window root "$shots/game-3-reception.png"

drag 615 378 900 840  # the apple, from the top of the fridge to the floor
sleep 1.5
import -window root "$shots/game-4-dropped.png"

check "the apple left the fridge" game-3-reception.png game-4-dropped.png "$(region 615 378 90 90)" more
check "the apple lies on the floor" game-3-reception.png game-4-dropped.png "$(region 900 840 140 160)" more
check "the door stayed" game-3-reception.png game-4-dropped.png "$(region 290 710 150 280)" same

if stop_game && ! python3 - "$shots/game-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "2-Reception", d["room"]
log = [l["text"] for l in d["log"]]
assert "room opened: 1-MainMenu" in log, log
obj = {o["path"]: o for o in d["objects"]}
apple = obj["Canvas/ItemParent/Apple"]
x, y = apple["position"][:2]
assert y < -2.0, ("the apple should rest on the floor", x, y)
clicks = [s for s in d["sounds"] if s["name"].startswith("drop_click")]
assert clicks, d["sounds"]
print("ok: the dump shows the reception, the apple on the floor at", round(x, 2), round(y, 2),
      "and", len(clicks), "drop click(s)")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: game-1-splash.png game-2-menu.png game-3-reception.png game-4-dropped.png"
[ "$failures" -eq 0 ]
