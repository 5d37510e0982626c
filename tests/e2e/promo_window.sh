#!/usr/bin/env bash
# The cross-promotion panels in a real window under Xvfb, with X input events: a child taps the
# animated display's button on the main menu and mashes the gate's keys, which opens nothing; a
# grown-up opens the more-apps page from the back key's panel, taps an app's button, answers the
# gate and its listing page goes to the desktop's opener. The opener is a recorder put in
# xdg-open's place on PATH: nothing leaves the machine. Screenshots of each stage land in SHOTS-DIR.
# Usage: promo_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb.
set -uo pipefail
bin=$(realpath "${1:?usage: promo_window.sh BIN SHOTS-DIR}")
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

mkdir -p "$work/bin" "$work/data/config"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$work/opened.txt" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
echo '{"adsOff": false}' >"$work/data/config/parents.json"
echo '{"probe": {"address": "127.0.0.1"}}' >"$work/data/config/settings.json"

seed=11
display_get='Canvas/GifPromo/Display/Picture/Get'
first_store='KitPanels/MoreAppsPage/Panel/List/Content/App0/Store'
# The gate's questions follow the seed, one per asking: a headless run with the same seed and a
# copy of the data folder reads the two this run will be asked.
cp -r "$work/data" "$work/probe-data"
cat >"$work/probe.json" <<JSON
{"steps": [
  {"wait": 1.5},
  {"tap": "$display_get"}, {"frames": 2}, {"dump": "q1.json"}, {"tap": "ParentalGate/Panel/Close"},
  {"key": "back"}, {"tap": "KitPanels/RatePanel/Panel/MoreGames"}, {"wait": 1.0},
  {"tap": "$first_store"}, {"frames": 2}, {"dump": "q2.json"}
]}
JSON
(cd "$work" && "$bin" --headless --seed $seed --room 1-MainMenu --data-dir "$work/probe-data" \
  --script "$work/probe.json") || { echo "FAIL: the probe run"; exit 1; }
ref_xy() {  # the reference pixel of an object's centre in a probe dump
  python3 - "$1" "$2" <<'PY'
import json, sys
o = {o["path"]: o for o in json.load(open(sys.argv[1]))["objects"]}[sys.argv[2]]
x, y = o["position"][:2]
print(round(960 + x * 108), round(540 - y * 108))
PY
}
read -r get_x get_y < <(ref_xy "$work/q1.json" "$display_get")
read -r store_x store_y < <(ref_xy "$work/q2.json" "$first_store")
second=$(gate_answer "$work/q2.json")
echo "display button at $get_x $get_y, first store button at $store_x $store_y; the grown-up answers $second"

start_game --seed $seed --room 1-MainMenu --dump "$work/final.json"
wait_colour 1140 495 FFF8EE "the main menu"
sleep 1.5
import -window root "$shots/promo-window-1-menu.png"

# A child: the display's button, then two keys at random, as a four-year-old presses them.
click "$get_x" "$get_y" 0.5
import -window root "$shots/promo-window-2-child-gate.png"
check "the gate covers the menu" promo-window-1-menu.png promo-window-2-child-gate.png \
  "$(region 960 540 1000 700)" more
gate_type 11
sleep 0.4
[ ! -s "$work/opened.txt" ] || { echo "FAIL: a child's keys opened $(cat "$work/opened.txt")"; failures=$((failures + 1)); }

# A grown-up: the back key's panel, more games, an app's button, the gate answered.
xdotool key Escape
sleep 0.5
click 1280 630 1.2  # "More games"
import -window root "$shots/promo-window-3-more-apps.png"
check "the more-apps page lists apps" promo-window-1-menu.png promo-window-3-more-apps.png \
  "$(region 960 420 1300 480)" more
click "$store_x" "$store_y" 0.5
import -window root "$shots/promo-window-4-gate.png"
gate_type "$second"
sleep 1.0
import -window root "$shots/promo-window-5-after.png"
want="https://sunnyhospital.org/apps?id=org.sunnyhospital.SunnyZoo"
if [ "$(cat "$work/opened.txt" 2>/dev/null)" = "$want" ]; then
  echo "ok: the recorder in xdg-open's place was handed $want"
else
  echo "FAIL: the opener was handed '$(cat "$work/opened.txt" 2>/dev/null)', wanted $want"
  failures=$((failures + 1))
fi
if stop_game && ! python3 - "$work/final.json" <<'PY'; then
import json, sys
log = [l["text"] for l in json.load(open(sys.argv[1]))["log"] if l["text"].startswith("parental gate")]
want = ["asked", "wrong answer", "asked", "passed"]
assert [l.split(": ")[1].split(" for ")[0] for l in log] == want, log
print("ok: the gate said", log)
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: promo-window-1-menu.png .. promo-window-5-after.png"
[ "$failures" -eq 0 ]
