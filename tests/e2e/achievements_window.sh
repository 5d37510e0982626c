#!/usr/bin/env bash
# The trophy button in a real window under Xvfb, clicked with X input events: on the loading
# screen it opens the achievements panel and the click does not continue the loading screen under
# it; the panel's close button shuts it; in the main menu, while the exit question is open, the
# button is out of sight and a click where it stood opens nothing.
# Usage: achievements_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb.
set -uo pipefail
bin=${1:?usage: achievements_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

trophy=(1790 370)  # the trophy button, in reference pixels

start_game --room 9-Loading --dump "$shots/achievements-window-final.json"
sleep 7  # the bar fills and settles: from now on a tap on the screen continues
click "${trophy[@]}"
sleep 1.0
import -window root "$shots/achievements-window-1-loading-panel.png"
click 1760 160  # the panel's close button
sleep 0.5
import -window root "$shots/achievements-window-2-closed.png"
check "the panel opened over the loading screen and closed again" \
  achievements-window-1-loading-panel.png achievements-window-2-closed.png "$(region 960 600 1200 500)" more

# The loading screen goes on by itself to the main menu (its wall shows at this spot).
wait_colour 1140 495 FFF8EE "the main menu after the loading screen"
sleep 0.5
xdotool key Escape
sleep 0.5
click "${trophy[@]}"
sleep 0.8
import -window root "$shots/achievements-window-3-exit-question.png"

if stop_game && ! python3 - "$shots/achievements-window-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "1-MainMenu", d["room"]
obj = {o["path"]: o for o in d["objects"]}
log = [l["text"] for l in d["log"]]
# The click on the loading screen opened the panel: the first visit credits the trophy hunter.
assert d["store"].get("BronzeFree") == 7, d["store"]
assert obj["KitPanels/RatePanel"]["activeSelf"], "the back key's question should still be open"
panel = obj["Dont_Destroy1/Achievements/AchievementPanel"]
assert not panel["activeSelf"], "a click where the hidden trophy stood must open nothing"
ab = obj["Dont_Destroy1/AB"]
assert ab["localScale"][0] == 0, ("the trophy button should be out of sight", ab["localScale"])
print("ok: the trophy opened the panel on the loading screen only; hidden behind the back key's question")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: achievements-window-1-loading-panel.png achievements-window-2-closed.png achievements-window-3-exit-question.png"
[ "$failures" -eq 0 ]
