#!/usr/bin/env bash
# Shared by the window tests: an Xvfb display of our own, the game's window found and measured,
# reference pixels (1920x1080, letterboxed) mapped to screen pixels, and picture comparisons.
# Source it after setting `bin` and `shots` (and `screen`, WIDTHxHEIGHT, for another screen than
# 1280x720); then `start_game ARGS...` and use at/region/check.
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

# A display of our own: Xvfb picks a free number itself and writes it to the file descriptor.
Xvfb -displayfd 3 -screen 0 "${screen:-1280x720}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
display=""
for _ in $(seq 100); do
  n=$(tr -dc '0-9' <"$work/display" 2>/dev/null)
  if [ -n "$n" ] && [ -S "/tmp/.X11-unix/X$n" ]; then
    display=":$n"
    break
  fi
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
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


# Starts the windowed game with ARGS and waits for its window; sets `game` and the geometry.
start_game() {
  # Room scenarios play as a family whose parent switched ads off (interstitials would cover the
  # rooms at room changes); tests/e2e/ads_play.sh plays the ads themselves.
  if [ ! -e "$work/data/config/parents.json" ]; then
    mkdir -p "$work/data/config" && echo '{"adsOff": true}' > "$work/data/config/parents.json"
  fi
  # The diagnostic log goes with stderr into game.log, to be shown when a check gives up.
  SUNNY_ECHO_LOG=1 "$bin" --window 1280x720 --data-dir "$work/data" --mute "$@" 2>"$work/game.log" &
  game=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Sunny Hospital" | head -1)
  if [ -z "$wid" ]; then
    echo "FAIL: the game's window did not appear: $(cat "$work/game.log")"
    exit 1
  fi
  measure_window "$wid"
}

# Measures the game's window again (after a resize or full screen): sets `win_geometry` (WxH+X+Y)
# and the mapping of reference pixels.
measure_window() {
  local wid=${1:-$(xdotool search --onlyvisible --name "Sunny Hospital" | head -1)}
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  win_geometry="${WIDTH}x${HEIGHT}+${X}+${Y}"
  # Reference pixels (1920x1080, letterboxed into the window) to screen pixels.
  read -r scale offx offy < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$X" -v y="$Y" 'BEGIN {
    s = w / 1920; if (h / 1080 < s) s = h / 1080
    printf "%.6f %.3f %.3f\n", s, x + (w - 1920 * s) / 2, y + (h - 1080 * s) / 2 }')
}

at() { awk -v s="$scale" -v ox="$offx" -v oy="$offy" -v x="$1" -v y="$2" \
  'BEGIN { printf "%d %d\n", ox + x * s, oy + y * s }'; }
# A reference-pixel rectangle (centre x, centre y, width, height) as an ImageMagick geometry.
region() { awk -v s="$scale" -v ox="$offx" -v oy="$offy" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
  'BEGIN { printf "%dx%d+%d+%d\n", w * s, h * s, ox + (x - w / 2) * s, oy + (y - h / 2) * s }'; }

# The colour (hex) of one reference pixel on the screen now.
colour_at() {
  import -window root "$work/probe.png"
  convert "$work/probe.png[$(region "$1" "$2" 2 2)]" -format '%[hex:p{0,0}]' info:
}
# Waits (up to 40 s) until the reference pixel X Y shows colour HEX: the room it belongs to is up.
wait_colour() {
  for _ in $(seq 160); do
    [ "$(colour_at "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  echo "FAIL: $4: the pixel at ($1, $2) never became $3 (it is $(colour_at "$1" "$2"))"
  game_state
  exit 1
}
# What the game was doing when a check gave up: running or gone, and the end of its log (the
# work folder holding it is removed on exit).
game_state() {
  if [ -n "$game" ] && ! kill -0 "$game" 2>/dev/null; then
    wait "$game"
    echo "the game had exited with $?"
  fi
  echo "the game's log ends:"
  tail -n 15 "$work/game.log" | sed 's/^/  | /'
}
# Where objects of a room stand when it opens, in reference pixels: plays the room headless for a
# moment and prints "x y" for each hierarchy path given (one line each), so that a test follows the
# room's layout instead of copying it.
ref_of() {
  local room=$1
  shift
  "$bin" --headless --room "$room" --data-dir "$work/probe-data" --dump "$work/probe.json" \
    >/dev/null 2>&1 || { echo "FAIL: $room did not open headless" >&2; return 1; }
  python3 - "$work/probe.json" "$@" <<'PY'
import json, sys
objects = {o["path"]: o for o in json.load(open(sys.argv[1]))["objects"]}
for path in sys.argv[2:]:
    x, y = objects[path]["position"][:2]
    print(round(960 + x * 108), round(540 - y * 108))
PY
}
# The parental gate: the answer to the question in a headless dump taken while it asks, and a
# grown-up typing DIGITS on its keypad (1..5 above 6..9, 0), each key given a moment to answer.
gate_answer() {
  python3 - "$1" <<'PY'
import json, sys
q = json.load(open(sys.argv[1]))["parentalGate"]["question"]
words = "zero one two three four five six seven eight nine".split()
_, _, a, _, b = q.rstrip("?").split()
print(words.index(a) * words.index(b))
PY
}
gate_type() {
  local digits=$1 k i
  for ((k = 0; k < ${#digits}; k++)); do
    i=$(( ${digits:$k:1} == 0 ? 9 : ${digits:$k:1} - 1 ))
    click $((960 - 360 + 180 * (i % 5))) $(( i < 5 ? 590 : 760 )) 0.35
  done
}
# Clicks reference point X Y, then waits PAUSE seconds (default 0.25) for the game to answer.
click() {
  local px py
  read -r px py < <(at "$1" "$2")
  xdotool mousemove --sync "$px" "$py" click 1
  sleep "${3:-0.25}"
}
# Presses at reference point A and moves to B in STEPS steps (default 24), the button still down.
hold_drag() {
  local fx fy tx ty steps=${5:-24}
  read -r fx fy < <(at "$1" "$2")
  read -r tx ty < <(at "$3" "$4")
  # The finger rests on the object a moment first, as a child's does, so the press lands on it.
  xdotool mousemove --sync "$fx" "$fy"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  for i in $(seq 1 "$steps"); do
    xdotool mousemove "$((fx + (tx - fx) * i / steps))" "$((fy + (ty - fy) * i / steps))"
    sleep 0.03
  done
}
# Drags the mouse from reference point A to B and lets go there.
drag() {
  hold_drag "$@"
  sleep 0.1
  xdotool mouseup 1
}
# Ends the game politely (SIGTERM becomes a quit event); fails unless it exits 0.
stop_game() {
  kill -TERM "$game"
  wait "$game"
  local rc=$?
  game=""
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the game exited with $rc: $(tail -5 "$work/game.log")"
    failures=$((failures + 1))
    return 1
  fi
}
# Differing pixels of two pictures within a region (a fuzz absorbs anti-aliasing noise).
differ() { compare -metric AE -fuzz 8% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1; }

failures=0
# "same" allows MAX changed pixels (default 50): a falling leaf may cross a region that must stay.
check() {  # check WHAT A B REGION more|same [MAX]
  local n
  n=$(differ "$shots/$2" "$shots/$3" "$4")
  if { [ "$5" = more ] && [ "${n%.*}" -gt 200 ]; } || { [ "$5" = same ] && [ "${n%.*}" -lt "${6:-50}" ]; }; then
    echo "ok: $1 ($2 vs $3 in $4: $n pixels differ)"
  else
    echo "FAIL: $1 ($2 vs $3 in $4: $n pixels differ, wanted $5)"
    failures=$((failures + 1))
  fi
}

