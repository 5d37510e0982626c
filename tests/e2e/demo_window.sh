#!/usr/bin/env bash
# The real windowed program under Xvfb, driven by X input events: a click on the star button and a
# mouse drag of a box into the zone. Screenshots of the whole screen before and after each action
# must differ where the action shows (the tap counter, the zone, the box's old place) and stay the
# same where nothing happened (the title). The pictures land in SHOTS-DIR.
# Usage: demo_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: demo_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

start_game --room 90-Demo --dump "$shots/window-final.json"
# Waits until the room is drawn (the sky colour of the demo room at an empty spot) and the picture
# holds still for half a second (the boxes have landed, a bounce is over), then keeps it as NAME.
# A loaded machine runs the game slower, so this waits on the picture, not on the clock.
settle() {
  local sky same=0
  sky=$(region 100 400 2 2)
  import -window root "$work/prev.png"
  for _ in $(seq 80); do
    sleep 0.25
    import -window root "$work/next.png"
    if [ "$(convert "$work/next.png[$sky]" -format '%[hex:p{0,0}]' info:)" = D9EEF7 ] &&
      [ "$(compare -metric AE -fuzz 2% "$work/prev.png" "$work/next.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]; then
      same=$((same + 1))
      if [ "$same" -ge 2 ]; then
        cp "$work/next.png" "$shots/$1"
        return
      fi
    else
      same=0
    fi
    mv "$work/next.png" "$work/prev.png"
  done
  echo "FAIL: the picture never held still for $1"
  exit 1
}
sleep 0.5
settle window-1-start.png  # the boxes have fallen onto the floor

# Click the star button (reference centre 1720, 160).
read -r sx sy < <(at 1720 160)
xdotool mousemove --sync "$sx" "$sy" click 1
sleep 0.3
settle window-2-tapped.png  # the bounce is over; the counter stays

# Drag the coin (resting at world (-2.4, -1.725): reference (701, 726)) into the zone (world
# (4.5, -1.15): reference (1446, 664)).
drag 701 726 1446 664
sleep 0.3
settle window-3-dragged.png

check "the tap counter changed" window-1-start.png window-2-tapped.png "$(region 1720 295 320 70)" more
check "the title stayed" window-1-start.png window-2-tapped.png "$(region 960 70 1200 100)" same
check "the zone shows the coin and its colour" window-2-tapped.png window-3-dragged.png \
  "$(region 1446 664 280 216)" more
check "the coin left its place" window-2-tapped.png window-3-dragged.png "$(region 701 726 100 100)" more
check "the chair stayed" window-2-tapped.png window-3-dragged.png "$(region 312 699 120 150)" same
check "the strip stayed" window-2-tapped.png window-3-dragged.png "$(region 960 970 1400 180)" same

# A polite end (SIGTERM becomes a quit event): the program exits 0 and writes its dump.
if stop_game && ! python3 - "$shots/window-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
obj = {o["path"]: o for o in d["objects"]}
counter = next(c for c in obj["Canvas/StarButton"]["components"] if c["type"] == "DemoCounter")
assert counter["fields"]["taps"] == 1, counter
assert any("zone entered by Coin" in l["text"] for l in d["log"]), [l["text"] for l in d["log"]]
x, y = obj["Coin"]["position"][:2]
assert abs(x - 4.5) < 1.2 and abs(y + 1.725) < 0.2, (x, y)
print("ok: the dump shows one tap and the coin in the zone at", round(x, 2), round(y, 2))
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: window-1-start.png window-2-tapped.png window-3-dragged.png"
[ "$failures" -eq 0 ]
