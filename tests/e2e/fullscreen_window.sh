#!/usr/bin/env bash
# Full screen in a real window on a 1920x1080 X screen, without a window manager and then with
# openbox: F11 must fill the screen with the whole picture (not a zoomed, cropped one), a click on
# play must open the reception, F11 must bring the 1280x720 window back, and the next start must
# open the way the window was left.
# Usage: fullscreen_window.sh PATH-TO-sunny-hospital SHOTS-DIR [none|openbox]
# Exits 77 (skipped) without Xvfb/xdotool, or without openbox when it is asked for.
set -uo pipefail
bin=${1:?usage: fullscreen_window.sh BIN SHOTS-DIR [none|openbox]}
shots=${2:?shots dir}
wm=${3:-none}
screen=1920x1080
if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
  echo "SKIP: openbox is not installed (tools/setup.sh installs it)"
  exit 77
fi
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"
wm_pid=""
if [ "$wm" = openbox ]; then
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  trap 'kill $wm_pid 2>/dev/null; cleanup' EXIT
  sleep 1
fi
wait_geometry() {  # wait_geometry WxH+X+Y WHAT
  for _ in $(seq 40); do
    measure_window
    [ "$win_geometry" = "$1" ] && return 0
    sleep 0.25
  done
  echo "FAIL: $2: the window is $win_geometry, not $1"
  failures=$((failures + 1))
}

start_game --room 1-MainMenu
wait_colour 1140 495 FFF8EE "the main menu in a window"
windowed=$win_geometry
import -window root "$shots/fullscreen-$wm-1-window.png"
# F1 is a developer's key: a child mashing keys gets no inspector unless --debug asked for it.
# (Checked without a window manager, where the window's place on the screen is exact.)
if [ "$wm" = none ]; then
  xdotool key F1
  sleep 0.4
  import -window root "$shots/fullscreen-$wm-1-f1.png"
  check "F1 without --debug shows nothing" "fullscreen-$wm-1-window.png" "fullscreen-$wm-1-f1.png" \
    "$(region 110 25 180 40)" same
fi

xdotool key F11
wait_geometry 1920x1080+0+0 "F11"
sleep 0.5
# The hospital's wall, the gear's grey and the play button's green where they belong on the screen.
wait_colour 1140 495 FFF8EE "the menu filling the screen"
import -window root "$shots/fullscreen-$wm-2-full.png"
# The whole picture, as the game draws the menu at the screen's size off-screen: not a zoomed or
# cropped part of it (leaves and clouds move, so a few cells differ anyway).
"$bin" --headless --window 1920x1080 --data-dir "$work/probe" --room 1-MainMenu \
  --screenshot "$work/menu-1920.png" || failures=$((failures + 1))
python3 - "$work/menu-1920.png" "$shots/fullscreen-$wm-2-full.png" <<'PY' ||
import subprocess, sys
def small(path):
    return subprocess.run(["convert", path, "-resize", "96x54!", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout
a, b = small(sys.argv[1]), small(sys.argv[2])
far = sum(1 for i in range(0, len(a), 3) if sum(abs(a[i + k] - b[i + k]) for k in range(3)) > 90)
print(f"the full-screen picture differs from the whole picture in {far} of {len(a) // 3} cells")
assert far < len(a) // 3 // 10, "zoomed or cropped"
PY
  failures=$((failures + 1))

read -r px py < <(at 1518 785)  # the play button, where the full-screen picture shows it
xdotool mousemove --sync "$px" "$py" click 1
wait_colour 1140 495 FFF0C9 "the reception after a tap on play in full screen"
import -window root "$shots/fullscreen-$wm-3-reception.png"

xdotool key F11
wait_geometry "$windowed" "F11 again"
xdotool key F11
wait_geometry 1920x1080+0+0 "F11 once more"
stop_game

# Left in full screen: the next start (without --window) opens in full screen.
grep -q '"fullscreen": true' "$work/data/config/window.json" || {
  echo "FAIL: window.json: $(cat "$work/data/config/window.json")"
  failures=$((failures + 1))
}
"$bin" --data-dir "$work/data" --mute --debug --room 1-MainMenu 2>"$work/game.log" &
game=$!
timeout 20 xdotool search --sync --onlyvisible --name "Sunny Hospital" >/dev/null
wait_geometry 1920x1080+0+0 "the next start"
wait_colour 1140 495 FFF8EE "the menu at the next start"
import -window root "$shots/fullscreen-$wm-4-next-start.png"
xdotool key F1
sleep 0.4
import -window root "$shots/fullscreen-$wm-5-inspector.png"
check "F1 with --debug shows the inspector" "fullscreen-$wm-4-next-start.png" \
  "fullscreen-$wm-5-inspector.png" "$(region 110 25 180 40)" more
stop_game
echo "screenshots in $shots: fullscreen-$wm-*.png"
[ "$failures" -eq 0 ]
