#!/usr/bin/env bash
# The cafeteria in a real window under Xvfb, played with X input events: the oven opened and a dough
# carried into it comes out a bun, the coffee pours, an orange goes into the jug and the juicer
# makes juice of a new colour, taps take bites out of the cake, a boy sits at the table and eats a
# sandwich held to his mouth, and a girl gets glasses. Screenshots land in SHOTS-DIR;
# the final dump must show the baked bun, the new juice and the bites.
# Usage: cafeteria_window.sh PATH-TO-sunny-hospital SHOTS-DIR. Exits 77 (skipped) without Xvfb/xdotool.
set -uo pipefail
bin=${1:?usage: cafeteria_window.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"

start_game --room 3-Cafeteria --dump "$shots/cafeteria-final.json"
wait_colour 1100 495 E4F7EA "the cafeteria's wall"
sleep 1.0
import -window root "$shots/cafeteria-w1-start.png"

click_at() {
  local x y
  read -r x y < <(at "$1" "$2")
  xdotool mousemove --sync "$x" "$y" click 1
}

click_at 280 474  # the oven button
sleep 0.6
import -window root "$shots/cafeteria-w2-open.png"
check "the oven opened" cafeteria-w1-start.png cafeteria-w2-open.png "$(region 280 650 180 180)" more

drag 210 391 280 648  # the dough into the open oven
sleep 1.0
import -window root "$shots/cafeteria-w3-baking.png"
check "the dough left the oven top" cafeteria-w2-open.png cafeteria-w3-baking.png "$(region 210 391 60 50)" more
sleep 5.0
import -window root "$shots/cafeteria-w4-baked.png"
check "a bun is set out on the oven top" cafeteria-w1-start.png cafeteria-w4-baked.png "$(region 376 391 60 50)" more

click_at 1405 512  # the coffee machine
sleep 0.3
import -window root "$shots/cafeteria-w5-coffee.png"
check "coffee pours" cafeteria-w4-baked.png cafeteria-w5-coffee.png "$(region 1405 560 30 80)" more

drag 1148 352 1657 465  # the orange into the jug
sleep 0.5
click_at 1542 515  # the juicer on
sleep 0.8
click_at 1542 515  # and off
sleep 0.8
import -window root "$shots/cafeteria-w6-juice.png"
check "the juice changed colour" cafeteria-w5-coffee.png cafeteria-w6-juice.png "$(region 1657 545 50 60)" more

click_at 800 680  # bites out of the cake
sleep 0.6
click_at 862 698
sleep 0.5
import -window root "$shots/cafeteria-w7-bites.png"
check "the cake has bites out of it" cafeteria-w6-juice.png cafeteria-w7-bites.png "$(region 830 688 160 90)" more
check "the pizza was not touched" cafeteria-w6-juice.png cafeteria-w7-bites.png "$(region 1090 688 140 80)" same

drag 1510 151 660 740  # a boy from the strip onto the chair at the table
sleep 1.5
# A sandwich held to his mouth: carried there and held while he chews it up.
hold_drag 881 339 636 700
sleep 0.8
import -window root "$shots/cafeteria-w8-eating.png"
sleep 2.2
xdotool mouseup 1
sleep 0.5
import -window root "$shots/cafeteria-w9-fed.png"
check "the sandwich left the shelf" cafeteria-w7-bites.png cafeteria-w9-fed.png "$(region 881 339 80 80)" more

drag 1730 151 1300 700  # a girl down to the floor
sleep 1.5
drag 1520 309 1300 700  # glasses onto her face
sleep 0.8
import -window root "$shots/cafeteria-w10-glasses.png"

if stop_game && ! python3 - "$shots/cafeteria-final.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "3-Cafeteria", d["room"]
obj = {o["path"]: o for o in d["objects"]}
def field(path, comp, name):
    c = next(c for c in obj[path]["components"] if c["type"] == comp)
    return c["fields"][name]
bun = obj["Canvas/ItemParent/Dough1"]
assert field("Canvas/ItemParent/Dough1", "Image", "sprite") == "svg:cafeteria/bun.svg", bun
assert field("Canvas/Room/Jug/Juice", "Image", "sprite") == "svg:cafeteria/juice_red.svg"
assert not obj["Canvas/Room/Jug/JugCollider/Orange"]["activeSelf"], "the orange was squeezed"
bites = [o for o in d["objects"] if o["name"] == "DepthMask(Clone)"]
assert len(bites) == 2, bites
assert obj["Canvas/ItemParent/Boy1/Sit"]["activeSelf"], "the boy sits"
assert "Canvas/ItemParent/Sandwich" not in obj, "the sandwich was eaten up"
assert field("Canvas/ItemParent/Girl1/Stand/Glasses", "Image", "sprite") == "svg:characters/parts/glasses_4.svg"
assert next(c for c in obj["Canvas/ItemParent/Girl1/Stand/Glasses"]["components"] if c["type"] == "Image")["enabled"]
print("ok: the dump shows the bun, red juice, the orange squeezed,", len(bites), "bites, the boy seated and fed, the girl in glasses")
PY
  failures=$((failures + 1))
fi
echo "screenshots in $shots: cafeteria-w1-start.png ... cafeteria-w10-glasses.png"
[ "$failures" -eq 0 ]
