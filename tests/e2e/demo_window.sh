#!/usr/bin/env bash
# The real windowed program under Xvfb, driven by X input events: a click on the star button and a
# mouse drag of a box into the zone. Screenshots of the whole screen before and after each action
# must differ where the action shows (the tap counter, the zone, the box's old place) and stay the
# same where nothing happened (the title). The pictures land in SHOTS-DIR.
# Usage: demo_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: demo_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
for tool in Xvfb xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs xvfb, xdotool and imagemagick)"
    exit 77
  fi
done
mkdir -p "$shots"
work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A free display of our own: Xvfb takes the first free number it is given.
display=""
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
    kill "$xvfb" 2>/dev/null
    xvfb=""
  fi
done
if [ -z "$display" ]; then
  echo "FAIL: no X display could be started: $(cat "$work/xvfb.log")"
  exit 1
fi
export DISPLAY=$display
unset SDL_VIDEODRIVER
# Under the sanitizer build: the window system's libraries (D-Bus, X11 and driver modules that SDL
# loads and unloads again) leave allocations behind that no suppression can name, so leaks are not
# checked here; the headless tests check them. Memory errors still abort.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$bin" --window 1280x720 --room 90-Demo --data-dir "$work/data" --mute \
  --dump "$shots/window-final.json" 2>"$work/game.log" &
game=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Sunny Hospital" | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: the game's window did not appear: $(cat "$work/game.log")"
  exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
# Reference pixels (1920x1080, letterboxed into the window) to screen pixels.
read -r scale offx offy < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$X" -v y="$Y" 'BEGIN {
  s = w / 1920; if (h / 1080 < s) s = h / 1080
  printf "%.6f %.3f %.3f\n", s, x + (w - 1920 * s) / 2, y + (h - 1080 * s) / 2 }')
at() { awk -v s="$scale" -v ox="$offx" -v oy="$offy" -v x="$1" -v y="$2" \
  'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
# A reference-pixel rectangle (centre x, centre y, width, height) as an ImageMagick geometry.
region() { awk -v s="$scale" -v ox="$offx" -v oy="$offy" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
  'BEGIN { printf "%dx%d+%d+%d\n", w * s, h * s, ox + (x - w / 2) * s, oy + (y - h / 2) * s }'; }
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
# Differing pixels of two pictures within a region (a fuzz absorbs anti-aliasing noise).
differ() { compare -metric AE -fuzz 8% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1; }

failures=0
check() {  # check WHAT A B REGION more|same
  local n
  n=$(differ "$shots/$2" "$shots/$3" "$4")
  if { [ "$5" = more ] && [ "${n%.*}" -gt 200 ]; } || { [ "$5" = same ] && [ "${n%.*}" -lt 50 ]; }; then
    echo "ok: $1 ($2 vs $3 in $4: $n pixels differ)"
  else
    echo "FAIL: $1 ($2 vs $3 in $4: $n pixels differ, wanted $5)"
    failures=$((failures + 1))
  fi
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
read -r fx fy < <(at 701 726)
read -r tx ty < <(at 1446 664)
xdotool mousemove --sync "$fx" "$fy" mousedown 1
sleep 0.1
for i in $(seq 1 24); do
  xdotool mousemove "$((fx + (tx - fx) * i / 24))" "$((fy + (ty - fy) * i / 24))"
  sleep 0.03
done
sleep 0.1
xdotool mouseup 1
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
kill -TERM "$game"
wait "$game"
rc=$?
game=""
if [ "$rc" -ne 0 ]; then
  echo "FAIL: the game exited with $rc: $(tail -5 "$work/game.log")"
  failures=$((failures + 1))
elif ! python3 - "$shots/window-final.json" <<'PY'; then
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
