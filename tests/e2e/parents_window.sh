#!/usr/bin/env bash
# The parents' corner in a real window under Xvfb, with X input events: the gear on the main menu,
# the gate's question answered on its keypad, the settings panel, three taps on the music's minus
# and the mute switch; the settings must be saved apart from progress. A wrong answer first must
# open nothing. Screenshots of each stage land in SHOTS-DIR.
# Usage: parents_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb.
set -uo pipefail
bin=${1:?usage: parents_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

seed=5
# The gate's questions follow the seed, one per asking: a headless run with the same seed shows the
# three it will ask.
cat >"$work/probe.json" <<'JSON'
{"steps": [
  {"wait": 0.2},
  {"tap": "Canvas/ParentsButton"}, {"frames": 2}, {"dump": "q1.json"}, {"tap": "ParentalGate/Panel/Close"},
  {"tap": "Canvas/ParentsButton"}, {"frames": 2}, {"dump": "q2.json"}, {"tap": "ParentalGate/Panel/Close"},
  {"tap": "Canvas/ParentsButton"}, {"frames": 2}, {"dump": "q3.json"}
]}
JSON
(cd "$work" && "$bin" --headless --seed $seed --room 1-MainMenu --data-dir "$work/probe-data" \
  --script "$work/probe.json") || { echo "FAIL: the probe run"; exit 1; }
first=$(gate_answer "$work/q1.json")
third=$(gate_answer "$work/q3.json")
echo "the gate will ask for $first, then another, then $third"

gear() { click 1820 100 0.65; }

start_game --seed $seed --room 1-MainMenu --dump "$work/final.json"
wait_colour 1140 495 FFF8EE "the main menu"
sleep 0.5
import -window root "$shots/parents-1-menu.png"

gear
import -window root "$shots/parents-2-gate.png"
check "the gate covers the menu" parents-1-menu.png parents-2-gate.png "$(region 960 540 1000 700)" more
gate_type $((first + 1))  # wrong
sleep 0.4
import -window root "$shots/parents-3-wrong.png"
check "a wrong answer closes the gate" parents-2-gate.png parents-3-wrong.png \
  "$(region 960 315 900 120)" more

gear
click 1430 200 0.35  # the gate's close key
gear
gate_type "$third"
sleep 0.5
import -window root "$shots/parents-4-settings.png"
check "the right answer opens the settings" parents-1-menu.png parents-4-settings.png \
  "$(region 960 540 1400 900)" more
for _ in 1 2 3; do click 980 275 0.35; done  # the music's minus
click 1260 535 0.35                          # mute
sleep 0.3
import -window root "$shots/parents-5-changed.png"
check "the music bar is shorter" parents-4-settings.png parents-5-changed.png "$(region 1260 275 380 56)" more
check "the mute switch turned" parents-4-settings.png parents-5-changed.png "$(region 1260 535 240 130)" more
click 1610 150 0.35  # the panel's close key
sleep 0.3
import -window root "$shots/parents-6-closed.png"
check "the panel closed" parents-5-changed.png parents-6-closed.png "$(region 960 145 500 90)" more

if stop_game && ! python3 - "$work/data/config/parents.json" "$work/final.json" <<'PY'; then
import json, sys
s = json.load(open(sys.argv[1]))
assert abs(s["musicVolume"] - 0.7) < 1e-6 and s["mute"] is True, s
print("ok: the settings file holds music 0.7 and mute:", s)
log = [l["text"] for l in json.load(open(sys.argv[2]))["log"] if l["text"].startswith("parental gate")]
want = ["asked", "wrong answer", "asked", "closed", "asked", "passed"]
assert [l.split(": ")[1].split(" for ")[0] for l in log] == want, log
print("ok: the gate said", log)
PY
  failures=$((failures + 1))
fi
[ -f "$work/data/config/parents.json" ] && [ ! -f "$work/data/parents.json" ] ||
  { echo "FAIL: the settings should be in the config folder only"; failures=$((failures + 1)); }
echo "screenshots in $shots: parents-1-menu.png .. parents-6-closed.png"
[ "$failures" -eq 0 ]
