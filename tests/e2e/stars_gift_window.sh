#!/usr/bin/env bash
# Stars and the gift box in a real window under Xvfb, played with X input events: the resting
# stars of the reception, the maternity ward and the reception again are clicked (every place a
# star may rest is clicked, so the random spots need not be known), the star bar fills up across
# the room changes, the gift box comes, a click opens it and a gift rises out of it; a click on
# the gift puts the box away. The game is then started again on the same data folder in the
# gift's room, where the gift stands. Screenshots of each stage land in SHOTS-DIR.
# Usage: stars_gift_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb.
set -uo pipefail
bin=${1:?usage: stars_gift_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

click() {
  local px py
  read -r px py < <(at "$1" "$2")
  xdotool mousemove --sync "$px" "$py" click 1
  sleep "${3:-0.8}"
}
shot() { import -window root "$shots/stars-window-$1.png"; }
# Through the ring arrow at X Y and the loading screen (it waits for a tap) into a room whose
# pixel PX PY shows COLOUR.
walk() {
  click "$1" "$2" 0.2
  wait_colour 960 1040 FFD8C8 "the loading screen"
  sleep 7
  click 960 540 0.2
  wait_colour "$3" "$4" "$5" "$6"
  sleep 1  # the stars show half a second after a room starts
}
# Every spot a resting star of the room may sit on (reference pixels).
reception_stars="140 540
290 480
1590 487
600 930"
gayni_stars="500 960
900 960
1400 960
1220 960"

start_game --seed 1 --room 2-Reception --dump "$shots/stars-window-final.json"
bar="$(region 960 292 380 44)"  # inside the star bar, once the window is measured
wait_colour 1140 495 FFF0C9 "the reception"
sleep 1
shot 1-reception
while read -r x y; do click "$x" "$y"; done <<<"$reception_stars"
shot 2-two-stars
check "two stars lit in the bar" stars-window-1-reception.png stars-window-2-two-stars.png "$bar" more

walk 1810 870 1520 520 FDE3EC "the maternity ward's wall"
shot 3-gayni
check "the bar still shows its two stars in the next room" stars-window-2-two-stars.png \
  stars-window-3-gayni.png "$bar" same
while read -r x y; do click "$x" "$y"; done <<<"$gayni_stars"
shot 4-four-stars
check "two more stars lit" stars-window-3-gayni.png stars-window-4-four-stars.png "$bar" more

walk 110 965 1140 495 FFF0C9 "the reception again"
while read -r x y; do click "$x" "$y"; done <<<"$reception_stars"
sleep 1
shot 5-gift-box
check "the gift box came" stars-window-1-reception.png stars-window-5-gift-box.png \
  "$(region 960 600 440 340)" more
click 960 620 1.2
shot 6-gift-out
check "the lid flipped open and a gift rose out" stars-window-5-gift-box.png \
  stars-window-6-gift-out.png "$(region 960 420 600 300)" more
click 960 400 0.6
shot 7-box-away
check "a click on the gift put the box away" stars-window-6-gift-out.png \
  stars-window-7-box-away.png "$(region 960 640 440 260)" more
stop_game

# Which gift came out, and where it lives.
read -r room gift < <(python3 - "$shots/stars-window-final.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
rooms = {"teddy": "2-Reception", "cupcake": "3-Cafeteria", "icecream": "3-Cafeteria",
         "rainbow": "4-FlowerShop", "puppy": "5-Garden", "kitten": "6-Gayni",
         "plant": "7-HeartPatient", "robot": "8-PatientWard"}
out = [k[len("gift_"):] for k, v in d["store"].items() if k.startswith("gift_") and v == 1]
assert len(out) == 1, ("one gift should be out", out)
assert d["store"].get("CycleComplete", 0) == 0
print(rooms[out[0]], out[0])
PY
)
if [ -z "${gift:-}" ]; then
  echo "FAIL: the gift box brought no gift"
  exit 1
fi
echo "ok: the gift box brought the $gift, whose room is $room"

start_game --room "$room" --dump "$shots/stars-window-restart.json"
sleep 3
shot 8-after-restart
stop_game
if ! python3 - "$shots/stars-window-restart.json" "$gift" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
gift = sys.argv[2]
obj = {o["path"]: o for o in d["objects"]}
item = [o for p, o in obj.items() if p.startswith("Canvas/") and p.endswith("Gift/" + o["name"])
        and o["name"].lower() == gift]
assert item and item[0]["activeSelf"], ("the gift should stand in its room", gift)
wrapped = obj[item[0]["path"].rsplit("/", 1)[0] + "/Wrapped"]
assert not wrapped["activeSelf"], "its wrapped stand-in should be gone"
slots = [o for p, o in obj.items() if p.startswith("Dont_Destroy/star_bar/Slot")]
assert len(slots) == 6 and all(o["localScale"][0] == 0 for o in slots), "the bar starts empty"
print("ok: after the restart the", gift, "stands in its room and the bar is empty")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: stars-window-1-reception.png .. stars-window-8-after-restart.png"
[ "$failures" -eq 0 ]
