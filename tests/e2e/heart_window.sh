#!/usr/bin/env bash
# The heart patient room in a real window under Xvfb, played with X input events: every toy
# clicked changes what is on the screen, a heart tapped goes and is counted, the curtain closes
# over the bed, a boy walks on the treadmill and a man's skeleton shows at the X-ray point.
# Screenshots of each stage land in SHOTS-DIR; the final dump must show what the toys did.
# Usage: heart_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: heart_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

{ read -r boy_x boy_y; read -r man_x man_y; read -r belt_x belt_y; read -r xray_x xray_y; } < <(
  ref_of 7-HeartPatient Canvas/CharacterStrip/Rows/Adults/Boy1 \
    Canvas/CharacterStrip/Rows/Parents/Man1 Canvas/Room/Treadmill/RunningMachineCollider \
    Canvas/Room/XRay_PlayerPoint)

start_game --room 7-HeartPatient --dump "$shots/heart-final.json"
wait_colour 1420 400 FBE3E8 "the heart room's wall"
sleep 0.5
import -window root "$shots/heart-window-1-start.png"

# Reference-pixel centres: name x y width height.
toys="skeleton 310 430 150 220
wall-heart 490 400 130 130
light-box 820 420 320 200
lamp 1060 360 140 84
plant 300 770 150 260
door 120 665 200 390
heart 660 500 90 90"
while read -r name x y _ _; do click "$x" "$y"; done <<<"$toys"
click 1060 360  # the lamp's first picture is the one it starts with
sleep 0.6
import -window root "$shots/heart-window-2-toys.png"
while read -r name x y w h; do
  check "the $name answered the click" heart-window-1-start.png heart-window-2-toys.png \
    "$(region "$x" "$y" "$w" "$h")" more
done <<<"$toys"

click 1260 635  # the curtain, bunched at the left of the bed
sleep 0.6
import -window root "$shots/heart-window-3-curtain.png"
check "the curtain closed over the bed" heart-window-2-toys.png heart-window-3-curtain.png \
  "$(region 1470 640 300 200)" more

drag "$boy_x" "$boy_y" "$belt_x" "$belt_y"  # a boy onto the treadmill
sleep 0.8
drag "$man_x" "$man_y" "$xray_x" "$xray_y"  # a man onto the X-ray point
sleep 0.8
import -window root "$shots/heart-window-4-runner.png"
sleep 0.15  # the runner a step on
import -window root "$shots/heart-window-4b-runner.png"
check "the boy walks on the treadmill" heart-window-4-runner.png heart-window-4b-runner.png \
  "$(region "$belt_x" "$((belt_y - 60))" 200 200)" more
check "the man's skeleton shows on the X-ray screen" heart-window-3-curtain.png \
  heart-window-4-runner.png "$(region "$xray_x" "$xray_y" 180 300)" more

if stop_game && ! python3 - "$shots/heart-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "7-HeartPatient", d["room"]
heard = {s["name"] for s in d["sounds"]}
wanted = {"lamp", "cabin", "rustle", "star"}
assert wanted <= heard, ("not heard", wanted - heard)
obj = {o["path"]: o for o in d["objects"]}
assert obj["Canvas/Room/DoorOpen"]["activeSelf"], "the door should stand open"
assert "Canvas/Room/Heart0" not in obj, "the tapped heart should be gone"
assert obj["Canvas/Room/CurtainFull"]["activeSelf"], "the curtain should be drawn"
assert "Canvas/Room/Treadmill/RunningMachineCollider1/Boy1" in obj, "the boy should be on the treadmill"
assert "Canvas/Room/XRay_PlayerPoint/Man1" in obj, "the man should stand at the X-ray point"
assert obj["Canvas/Room/XrayBoard/Skelton"]["activeSelf"], "the skeleton should show"
print("ok: the dump shows the heart room with", len(heard), "different sounds heard, a runner and an X-ray")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: heart-window-1-start.png .. heart-window-4b-runner.png"
[ "$failures" -eq 0 ]
