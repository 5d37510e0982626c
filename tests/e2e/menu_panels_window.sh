#!/usr/bin/env bash
# The main menu's panels in a real window under Xvfb, with X input events, on the third start of
# the menu: the rating popup (it shows at the third start) closed with "Not now", the privacy
# panel accepted, "Yes" to the play diary, then the back key opening and closing the rating panel
# and "Keep playing" closing it. The game is set, as a maker might set it, to send its diary to an
# endpoint (a local server): nothing arrives before the grown-up's yes, the lines arrive after it,
# and the privacy words name where they go. The event lines of every button and panel pressed
# are checked in the analytics file. Screenshots of each stage land in SHOTS-DIR.
# Usage: menu_panels_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb.
set -uo pipefail
bin=${1:?usage: menu_panels_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=window_lib.sh
. "$here/window_lib.sh"

diary=""
trap '[ -n "$diary" ] && kill "$diary" 2>/dev/null; cleanup' EXIT
python3 "$here/diary_server.py" "$work/diary.port" "$work/diary.jsonl" &
diary=$!
for _ in $(seq 50); do [ -s "$work/diary.port" ] && break; sleep 0.1; done
port=$(cat "$work/diary.port" 2>/dev/null) || { echo "FAIL: the diary server did not start"; exit 1; }
mkdir -p "$work/data/config"
echo '{"adsOff": true}' >"$work/data/config/parents.json"
printf '{"analytics": {"uploadUrl": "http://127.0.0.1:%s/diary", "uploadEverySeconds": 1}}\n' \
  "$port" >"$work/data/config/settings.json"

# Two earlier starts of the menu, left without an answer.
echo '{"steps": [{"wait": 0.5}]}' >"$work/start.json"
for _ in 1 2; do
  "$bin" --headless --room 1-MainMenu --data-dir "$work/data" --script "$work/start.json" \
    >/dev/null 2>&1 || { echo "FAIL: an earlier start of the menu"; exit 1; }
done
[ ! -s "$work/diary.jsonl" ] || { echo "FAIL: diary lines left before anyone said yes"; exit 1; }

before=$(wc -l <"$work/data/analytics.jsonl")
start_game --dump "$work/final.json"  # from the splash, as a family starts it
sleep 6
import -window root "$shots/menu-1-rate-popup.png"
click 1280 740 0.5  # the popup's "Not now"
import -window root "$shots/menu-2-privacy.png"
check "the rating popup closed" menu-1-rate-popup.png menu-2-privacy.png "$(region 960 540 1300 820)" more
click 1200 995 0.5  # the privacy panel's "OK"
import -window root "$shots/menu-3-diary.png"
check "the privacy panel closed" menu-2-privacy.png menu-3-diary.png "$(region 670 995 1260 150)" more
click 1015 835 0.5  # "Yes" to the play diary
import -window root "$shots/menu-4-answered.png"
check "the diary question closed" menu-3-diary.png menu-4-answered.png "$(region 670 835 1260 150)" more
title="$(region 960 240 700 120)"  # the rating panel's "Leaving already?"
xdotool key Escape
sleep 0.5
import -window root "$shots/menu-5-back-rate.png"
check "the back key opens the rating panel" menu-4-answered.png menu-5-back-rate.png "$title" more
xdotool key Escape
sleep 0.5
import -window root "$shots/menu-6-back-closed.png"
check "the back key closes it again" menu-5-back-rate.png menu-6-back-closed.png "$title" more
xdotool key Escape
sleep 0.5
import -window root "$shots/menu-7-back-again.png"
check "and opens it once more" menu-6-back-closed.png menu-7-back-again.png "$title" more
click 1280 800 0.5  # "Keep playing"
import -window root "$shots/menu-8-stay.png"
check "keep playing closes it" menu-7-back-again.png menu-8-stay.png "$title" more
sleep 1.5  # the next batch of the diary

if stop_game && ! python3 - "$work/diary.jsonl" "$work/data/analytics.sending.jsonl" \
  "$work/data/analytics.jsonl" "$before" "$work/final.json" <<'PY'; then
import json, os, sys
def events(path):
    return [json.loads(l)["event"] for l in open(path)] if os.path.exists(path) else []
sent = events(sys.argv[1])
# Oldest first: what reached the endpoint, what waits to be sent, the newest lines.
lines = sent + events(sys.argv[2]) + events(sys.argv[3])
menu = "UI: 1-MainMenu: "
run = [e[len(menu):] for e in lines[int(sys.argv[4]):] if e.startswith(menu)]
for shown in ["RatePopup_Opened", "PrivacyPanel_Opened", "GDPRPanel_Opened"]:
    assert shown in run[:3], (shown, run[:3])
# A click's own actions run before its line: a panel its button closes says so first.
want = ["RatePopup_Closed", "RatePopup: NotNow_Clicked", "PrivacyPanel_Closed",
        "PrivacyPanel: Accept_Clicked", "GDPRPanel_Closed", "GDPRPanel: Yes_Clicked",
        "RatePanel_Opened", "RatePanel_Closed", "RatePanel_Opened", "RatePanel_Closed",
        "RatePanel: Stay_Clicked"]
assert run[3:] == want, run[3:]
print("ok: the event lines of the panels and buttons, in order:", run)
assert menu + "GDPRPanel: Yes_Clicked" in sent, "the diary's lines did not reach the endpoint"
assert menu + "RatePanel: Stay_Clicked" in sent, "the lines after the yes did not follow"
print("ok: %d lines reached the endpoint after the yes, none before" % len(sent))
log = [l["text"] for l in json.load(open(sys.argv[5]))["log"]]
assert any("analytics upload: the play diary goes to http://127.0.0.1:" in l for l in log), log
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: menu-1-rate-popup.png .. menu-8-stay.png"
[ "$failures" -eq 0 ]
