#!/usr/bin/env bash
# The reception's people in a real window with real X input: a boy carried out of the strip gets a
# head plaster, a man carried onto a chair sits there and holds the coffee handed to him (it
# sounds), a juice bought from the fridge goes into his hand, and the boy carried back to the strip
# stands in it again. Screenshots of each stage land in SHOTS-DIR; the final dump must show it all.
# Usage: reception_people_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: reception_people_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

# Drags like a finger that stops before it lets go: the strip does not glide on afterwards.
slow_drag() {
  hold_drag "$@" 40
  sleep 0.6
  xdotool mouseup 1
}
shot() { sleep "${2:-0.6}"; import -window root "$shots/reception-people-$1.png"; }

room=Canvas/Room
{ read -r boy_x boy_y; read -r plaster_x plaster_y; read -r cup_x cup_y; read -r slot_x slot_y
  read -r item_x item_y; } < <(ref_of 2-Reception Canvas/CharacterStrip/Rows/Adults/Boy1 \
  $room/CareTable/HeadPlaster $room/CareTable/CoffeeCup $room/Fridge/CoinSlot $room/Fridge/Items/Item5)

start_game --room 2-Reception --dump "$shots/reception-people-final.json"
wait_colour 1140 495 FFF0C9 "the reception"
shot 1-start 1.0

drag "$boy_x" "$boy_y" 1250 800  # the boy out of the strip, beside the care table
shot 2-boy-out 1.5
drag "$plaster_x" "$plaster_y" 1250 900  # a head plaster onto him
shot 3-plaster
check "the boy left the strip" reception-people-1-start.png reception-people-2-boy-out.png \
  "$(region "$boy_x" "$boy_y" 110 200)" more
# The plaster is too small a patch for a picture comparison at this size: the dump checks it.

slow_drag 1880 265 580 265  # the strip on to the grown-ups: 1300 reference pixels
shot 4-scrolled
drag 1660 115 300 900  # the man who dresses up, onto the first chair
shot 5-seated 1.0
check "the man sits on the chair" reception-people-4-scrolled.png reception-people-5-seated.png \
  "$(region 300 880 160 200)" more
drag "$cup_x" "$cup_y" 300 880  # the coffee cup into his hand
shot 6-coffee
check "the coffee is in his hand" reception-people-5-seated.png reception-people-6-coffee.png \
  "$(region 330 880 140 120)" more

click 1419 480 0.6  # the coin box opens
drag 1398 458 "$slot_x" "$slot_y"  # a coin into the fridge's slot
sleep 0.4
click "$item_x" "$item_y" 2.4  # a juice drops out of the fridge
shot 7-juice-out 0.1
drag 539 975 300 880  # the juice from the floor into his hand
shot 8-juice-held
check "the juice left the floor" reception-people-7-juice-out.png reception-people-8-juice-held.png \
  "$(region 539 975 130 130)" more

drag 1250 940 900 150  # the boy back into the strip
shot 9-boy-back 1.0
check "the boy left the floor" reception-people-8-juice-held.png reception-people-9-boy-back.png \
  "$(region 1250 900 120 220)" more

if stop_game && ! python3 - "$shots/reception-people-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "2-Reception", d["room"]
objects = {o["path"]: o for o in d["objects"]}
def fields(path, kind):
    return next(c for c in objects[path]["components"] if c["type"] == kind)["fields"]
def image(path):
    return next(c for c in objects[path]["components"] if c["type"] == "Image")
boy = next(p for p in objects if p.endswith("/Boy1") and "CharacterStrip" in p)
assert fields(boy, "PlayerSittingController")["inPanel"], "the boy should be back in the strip"
assert image(boy + "/Stand/PlasterHead")["enabled"], "the boy should wear his head plaster"
man = "Canvas/ItemParent/Man2"
assert fields(man, "PlayerController")["TempChair"] == "Canvas/Room/Chair1", fields(man, "PlayerController")["TempChair"]
assert objects[man + "/Sit"]["activeSelf"], "the man should sit"
held = image(man + "/Sit/Picker")
assert held["enabled"] and held["fields"]["sprite"] == "svg:characters/items/juice.svg", held
heard = [s["name"] for s in d["sounds"]]
assert heard.count("drink") >= 2, ("the coffee and the juice should sound", heard)
print("ok: the dump shows the boy back in the strip with his plaster, the man seated with the juice")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: reception-people-1-start.png .. reception-people-9-boy-back.png"
[ "$failures" -eq 0 ]
