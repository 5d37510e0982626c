#!/usr/bin/env bash
# The program's exit codes: 0 success, 1 a failed expectation, 2 a bad command line or script,
# 3 outside data refused while the game played on.
# Runs against a throw-away content folder so that it depends on no room of the game.
set -uo pipefail
bin=${1:?usage: exit_codes.sh PATH-TO-sunny-hospital}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/content/rooms" "$work/data"
cat >"$work/content/rooms/0-First.json" <<'JSON'
{"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Lamp", "position": [2, -1], "components": [{"type": "ObjectActions"}],
   "children": [{"name": "Bulb", "active": false}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "camera": "Main Camera"}], "children": [
    {"name": "Switch", "position": [-660, 340], "size": [200, 200],
     "components": [{"type": "Image"},
                    {"type": "Button", "onClick": [{"target": "Lamp", "component": "ObjectActions",
                                                    "op": "Show", "arg": "Lamp/Bulb"}]}]}]}
]}
JSON
cat >"$work/content/rooms/1-Second.json" <<'JSON'
{"objects": [{"name": "Other"}]}
JSON
cat >"$work/content/rooms/2-Broken.json" <<'JSON'
{"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]}
JSON
export SUNNY_CONTENT_DIR="$work/content"

failures=0
# expect CODE TEXT-IN-STDERR -- ARGS...: runs the program and checks its exit code and message.
expect() {
  local want=$1 text=$2
  shift 3
  local err
  err=$("$bin" --data-dir "$work/data" "$@" 2>&1 >/dev/null)
  local got=$?
  if [ "$got" -ne "$want" ] || ! grep -qF -- "$text" <<<"$err"; then
    echo "FAIL: $* -> exit $got (wanted $want), stderr: $err (wanted to contain: $text)"
    failures=$((failures + 1))
  else
    echo "ok: $* -> $got: ${err%%$'\n'*}"
  fi
}
script() {  # script NAME JSON: writes a scenario file
  printf '%s\n' "$2" >"$work/$1.json"
  echo "$work/$1.json"
}

# The command line.
expect 2 "unknown option '--bogus'" -- --bogus
expect 2 "--window" -- --headless --window 12x
expect 2 "--seed" -- --headless --seed minus-one
expect 2 "--script needs a value" -- --headless --script
expect 2 "no room 'Nowhere'" -- --headless --room Nowhere
expect 2 "unexpected argument" -- --headless stray
expect 0 "" -- --help
expect 0 "" -- --headless --room 1

expect 2 "at most 7680x4320 pixels" -- --headless --window 16384x16384
expect 2 "--window" -- --headless --window 8192x8192
expect 2 "--window" -- --headless --window 99999999999x64
expect 0 "" -- --headless --window 64x64

# Odd addresses and points are refused (2), lead nowhere (1) or miss everything (0): a message
# for every refusal, never a crash.
odd=0
for address in '"#"' '"@"' '"@."' '"@Button.onClick[99999999999999999999]"' '"@Button.onClick[-1]"' \
  '"@Button.onClick["' '"/"' '"//"' '"a\u0000b"' '"#\u0000"' '"#\u001b[31mred\n"' '"\u00e9\u4e2d/\ud83d\ude00"' '""' \
  '"Canvas/Switch:"' '"@Button.onClick[0]..op"' '"@Button.onClick[0].target.x.y"' '[1e30, -1e30]' \
  '[-2147483649, 2147483648]' '[1e400, 1]' '[null, 1]' '{"x": 1}' '12'; do
  odd=$((odd + 1))
  "$bin" --data-dir "$work/data" --headless --script "$(script "odd$odd" \
    "{\"steps\": [{\"tap\": $address}, {\"drag\": {\"from\": $address, \"to\": [1, 1]}}]}")" \
    2>"$work/odd.err" >/dev/null
  got=$?
  err=$(tr -d '\0' <"$work/odd.err")
  # A NUL or another control byte in an address reaches the terminal escaped, never raw.
  if [ "$got" -gt 2 ] || { [ "$got" -ne 0 ] && [ -z "$err" ]; } || ! python3 -c '
import re, sys
sys.exit(re.search(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]", open(sys.argv[1], "rb").read()) is not None)
' "$work/odd.err"; then
    echo "FAIL: tap $address -> exit $got, stderr: $err"
    failures=$((failures + 1))
  else
    echo "ok: tap $address -> $got: ${err%%$'\n'*}"
  fi
done

# Huge scripts are refused before they are read; anything reading a script throws is exit 2.
head -c $((17 << 20)) /dev/zero | tr '\0' ' ' >"$work/huge.json"
expect 2 "larger than 16 MiB" -- --headless --script "$work/huge.json"
expect 2 "huge.json" -- --headless --script "$work/huge.json"

# --dump and --screenshot never replace what they are pointed at: a link stays a link (its file
# is written), a FIFO is written into.
touch "$work/real.json" "$work/real.png"
ln -s real.json "$work/link.json"
ln -s real.png "$work/link.png"
mkfifo "$work/fifo"
(cat "$work/fifo" >"$work/from-fifo.json") &
reader=$!
expect 0 "" -- --headless --dump "$work/link.json" --screenshot "$work/link.png"
expect 0 "" -- --headless --script "$(script dumpfifo "{\"steps\": [{\"dump\": \"$work/fifo\"}]}")"
wait "$reader"
for f in link.json link.png; do
  [ -L "$work/$f" ] || { echo "FAIL: $f is no longer a link"; failures=$((failures + 1)); }
done
[ -p "$work/fifo" ] || { echo "FAIL: the FIFO was replaced"; failures=$((failures + 1)); }
python3 -c 'import json,sys; [json.load(open(f)) for f in sys.argv[1:]]' "$work/real.json" \
  "$work/from-fifo.json" || { echo "FAIL: a dump did not arrive whole"; failures=$((failures + 1)); }
[ "$(head -c 4 "$work/real.png" | tail -c 3)" = "PNG" ] ||
  { echo "FAIL: the screenshot did not reach the link's file"; failures=$((failures + 1)); }

# A data folder that is a file: one line in the log, and play goes on in memory.
echo "not a folder" >"$work/datafile"
"$bin" --data-dir "$work/datafile" --headless --dump "$work/datafile-dump.json" 2>/dev/null
got=$?
lines=$(python3 -c 'import json,sys; print(sum("datafile" in l["text"] for l in json.load(open(sys.argv[1]))["log"]))' \
  "$work/datafile-dump.json")
if [ "$got" -ne 0 ] || [ "$lines" != 1 ] || [ "$(cat "$work/datafile")" != "not a folder" ]; then
  echo "FAIL: a data folder that is a file: exit $got, $lines log line(s) naming it"
  failures=$((failures + 1))
else
  echo "ok: a data folder that is a file: one log line, exit 0"
fi

# Outside data the game refuses: it plays on without it, and the exit code says so (3), in a plain
# run as in a script that passes; a failed step (1) still says more. Each case breaks a copy of the
# content folder; the prefab is only reached when a tap opens the room holding it, so a plain run
# of that case refuses nothing.
refused() {  # refused NAME PLAIN-EXIT TEXT-IN-STDERR SETUP-RUN-IN-THE-COPY
  local name=$1 plain=$2 text=$3 dir="$work/refused-$1"
  cp -r "$work/content" "$dir"
  (cd "$dir" && eval "$4")
  export SUNNY_CONTENT_DIR="$dir"
  expect "$plain" "$([ "$plain" -eq 3 ] && echo "$text")" -- --headless --screenshot "$work/out/$name.png" \
    --dump "$work/out/$name.json"
  if ! python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["room"]["name"] == "0-First"' \
    "$work/out/$name.json"; then
    echo "FAIL: $name: the game did not play on in its first room"
    failures=$((failures + 1))
  fi
  expect 3 "$text" -- --headless --screenshot "$work/out/$name.png" --script "$(script "refused-$name" \
    '{"steps": [{"tap": "Canvas/Switch"}, {"frames": 30}, {"expect": {"room": "First"}}]}')"
  expect 1 "expected the room \"Second\"" -- --headless --script "$(script "refused-$name-fails" \
    '{"steps": [{"frames": 2}, {"expect": {"room": "Second"}}]}')"
  export SUNNY_CONTENT_DIR="$work/content"
}
mkdir -p "$work/out"
refused room 3 "99999999999-Big.json not used: its index does not fit" \
  'echo "{\"objects\": []}" >rooms/99999999999-Big.json'
refused settings 3 "settings.json: not valid JSON" 'echo "{ not json" >settings.json'
refused picture 3 "sprite 'svg:broken.svg': not a readable SVG" \
  'mkdir sprites && echo "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>" >sprites/broken.svg &&
   sed -i "s|{\"type\": \"Image\"}|{\"type\": \"Image\", \"sprite\": \"svg:broken.svg\"}|" rooms/0-First.json'
refused sound 3 "sound clip 'sounds/broken.wav'" \
  'mkdir sounds && echo "not a sound" >sounds/broken.wav &&
   sed -i "s|{\"type\": \"ObjectActions\"}|&, {\"type\": \"AudioSource\", \"clip\": \"sounds/broken.wav\", \"playOnAwake\": true}|" rooms/0-First.json'
refused prefab 0 "room not opened: $work/refused-prefab/prefabs/cart.json: /position" \
  'mkdir prefabs && echo "{\"name\": \"Cart\", \"position\": [1, 2, 3, 4]}" >prefabs/cart.json &&
   echo "{\"objects\": [{\"prefab\": \"cart.json\"}]}" >rooms/1-Second.json &&
   sed -i "s|\"op\": \"Show\", \"arg\": \"Lamp/Bulb\"|\"op\": \"OpenRoom\", \"arg\": \"Second\"|" rooms/0-First.json'

# Unreadable or invalid scripts name the file and the step.
expect 2 "cannot be read" -- --headless --script "$work/missing.json"
expect 2 "not valid JSON" -- --headless --script "$(script truncated '{"steps": [')"
expect 2 "\"steps\" array" -- --headless --script "$(script nosteps '{"moves": []}')"
expect 2 "step 1 {\"jump\":2}: unknown step 'jump'" -- --headless \
  --script "$(script unknown '{"steps": [{"wait": 1}, {"jump": 2}]}')"
expect 2 "step 0" -- --headless --script "$(script twokinds '{"steps": [{"wait": 1, "frames": 2}]}')"
expect 2 "wait must be a number" -- --headless --script "$(script badwait '{"steps": [{"wait": "soon"}]}')"
expect 2 "unknown component type 'Nope'" -- --headless \
  --script "$(script badtype '{"steps": [{"expect": {"that": "@Nope:name", "equals": 1}}]}')"
expect 2 "Camera has no field 'zoom'" -- --headless \
  --script "$(script badfield '{"steps": [{"expect": {"that": "#Lamp:Camera.zoom", "equals": 1}}]}')"
expect 2 "Camera has no operation 'Zap'" -- --headless \
  --script "$(script badop '{"steps": [{"call": {"target": "#Lamp", "component": "Camera", "op": "Zap"}}]}')"
expect 2 "no room \"Attic\"" -- --headless --script "$(script badroom '{"steps": [{"load": "Attic"}]}')"
expect 2 "a point is [x, y]" -- --headless --script "$(script badpoint '{"steps": [{"tap": [1, 2, 3]}]}')"
expect 2 "argument {\"x\":1} does not fit" -- --headless --script "$(script badarg \
  '{"steps": [{"call": {"target": "#Lamp", "component": "ObjectActions", "op": "OpenRoom", "arg": {"x": 1}}}]}')"
expect 2 "ObjectActions.Quit takes no argument" -- --headless --script "$(script quitarg \
  '{"steps": [{"call": {"target": "#Lamp", "component": "ObjectActions", "op": "Quit", "arg": 1}}]}')"
# An operation that fails is logged in the one form of calls by name; the run carries on.
expect 0 "" -- --headless --script "$(script callfails '{"steps": [
  {"call": {"target": "#Lamp", "component": "ObjectActions", "op": "Show"}},
  {"call": {"target": "#Lamp", "op": "Hide"}},
  {"expect": [{"log": "scenario call: ObjectActions.Show on '"'"'Lamp'"'"': Show: no object given"},
              {"log": "scenario call: ObjectActions.Hide on '"'"'Lamp'"'"': Hide: no object given"}]}]}')"
# Hostile scripts: numbers no double holds, nesting that would exhaust the stack, absurd points.
expect 2 "not valid JSON" -- --headless --script "$(script toolarge '{"steps": [{"wait": 1e400}]}')"
expect 2 "nested deeper than 32 levels" -- --headless --script "$(script deep \
  "{\"steps\": [$(printf '[%.0s' $(seq 100000))$(printf ']%.0s' $(seq 100000))]}")"
expect 2 "a point is [x, y]" -- --headless --script "$(script farpoint '{"steps": [{"tap": [1e39, 0]}]}')"
expect 2 "no room 99999999999" -- --headless --script "$(script bigroom '{"steps": [{"load": 99999999999}]}')"
# A room to start in that cannot be built: refused before anything runs on an empty world.
expect 2 "room not opened: $work/content/rooms/2-Broken.json" -- --headless --room 2
expect 2 "unknown component type 'NoSuchType'" -- --headless --room Broken \
  --script "$(script afterbroken '{"steps": [{"dump": "'"$work"'/out/never.json"}]}')"
if [ -e "$work/out/never.json" ]; then
  echo "FAIL: a script ran on the empty world of a room that did not open"
  failures=$((failures + 1))
fi
expect 2 "count must be a whole number" -- --headless \
  --script "$(script badcount '{"steps": [{"expect": {"log": "x", "count": -1}}]}')"

# Failed expectations and steps that cannot be carried out: exit 1, naming the step and the finding.
expect 1 "step 1 {\"expect\":{\"room\":\"Second\"}}: expected the room \"Second\", the open room is '0-First'" \
  -- --headless --script "$(script wrongroom '{"steps": [{"frames": 1}, {"expect": {"room": "Second"}}]}')"
expect 1 "#Lamp:transform.position is [2.0,-1.0,0.0], expected [2,1]" -- --headless \
  --script "$(script wrongpos '{"steps": [{"expect": {"that": "#Lamp:transform.position", "equals": [2, 1]}}]}')"
expect 1 "'Main Camera' has no Canvas" -- --headless \
  --script "$(script nocomp '{"steps": [{"expect": {"that": "#Main Camera:Canvas.sortingOrder", "equals": 0}}]}')"
expect 1 "was written 0 times since the start, expected at least once" -- --headless \
  --script "$(script nolog '{"steps": [{"expect": {"log": "never written"}}]}')"
expect 1 "written 1 time since the start, expected 2 times" -- --headless \
  --script "$(script logcount '{"steps": [{"expect": {"log": "room opened: 0-First", "count": 2}}]}')"
expect 1 "Canvas:Canvas.camera is \"Main Camera\", expected \"#Lamp\"" -- --headless \
  --script "$(script identity '{"steps": [{"expect": {"that": "Canvas:Canvas.camera", "equals": "#Lamp"}}]}')"
expect 1 "no active object named 'Bulb'" -- --headless \
  --script "$(script ghost '{"steps": [{"tap": "#Bulb"}]}')"
expect 1 "the game ended before step 1 {\"frames\":1}; 1 step(s) were not run" -- --headless \
  --script "$(script quit '{"steps": [{"call": {"target": "#Lamp", "op": "Quit"}}, {"frames": 1}]}')"
expect 0 "" -- --headless --script "$(script quitlast '{"steps": [{"frames": 1}, {"call": {"target": "#Lamp", "op": "Quit"}}]}')"
expect 1 "the room did not open" -- --headless --script "$(script broken '{"steps": [{"load": 2}]}')"
expect 1 "the store's 'stars' is not set, expected 3" -- --headless \
  --script "$(script store '{"steps": [{"expect": {"store": "stars", "equals": 3}}]}')"

# And the same kinds of checks passing.
expect 0 "" -- --headless --script "$(script passing '{"steps": [
  {"frames": 2},
  {"expect": [{"room": 0}, {"room": "First"}, {"log": "room opened: 0-First", "count": 1}]},
  {"expect": {"that": "#Lamp:transform.position", "equals": [2, -1]}},
  {"expect": {"that": "#Lamp:position", "equals": [2.05, -1], "within": 0.1}},
  {"expect": {"that": "Lamp/Bulb:activeSelf", "equals": false}},
  {"expect": {"that": "@Camera:tag", "equals": "MainCamera"}},
  {"expect": {"that": "Canvas:Canvas.camera", "equals": "#Main Camera"}},
  {"expect": {"that": "@Canvas.camera:name", "equals": "Main Camera"}},
  {"expect": {"that": "#Main Camera:Camera.orthographicSize", "equals": 5}},
  {"frames": 1},
  {"expect": {"log": "room opened", "count": 0}},
  {"expect": {"store": "stars", "equals": null}},
  {"comment": "a tap at the centre of a UI rect (reference pixels 300, 200) clicks the button"},
  {"tap": [300, 200]},
  {"expect": {"that": "Lamp/Bulb:activeSelf", "equals": true}},
  {"call": {"target": "#Lamp", "op": "Hide", "arg": "#Bulb"}},
  {"expect": {"that": "Lamp/Bulb:activeInHierarchy", "equals": false}},
  {"tap": "Canvas/Switch"},
  {"expect": [{"that": "#Bulb:activeSelf", "equals": true},
              {"that": "@Button.onClick[0].target:name", "equals": "Lamp"},
              {"that": "Canvas/Switch:Button.onClick[0].arg", "equals": "Lamp/Bulb"},
              {"that": "Canvas/Switch:Button.onClick[0].target", "equals": "#Lamp"}]},
  {"press": [10, 10]}, {"move": "#Lamp"}, {"release": [20, 20]}, {"key": "back"},
  {"call": {"target": "#Lamp", "component": "ObjectActions", "op": "OpenRoom", "arg": "Second"}},
  {"frames": 1},
  {"expect": {"room": "Second"}},
  {"load": "First"},
  {"load": "Second"},
  {"expect": [{"room": "1-Second"}, {"log": "room opened: 1-Second", "count": 1}]},
  {"wait": 0.5},
  {"dump": "'"$work"'/out/state.json"}
]}')"
if ! python3 - "$work/out/state.json" <<'PY'; then
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"] == {"index": 1, "name": "1-Second"}, d["room"]
assert d["frame"] >= 30, d["frame"]
assert [o["path"] for o in d["objects"]] == ["Other"], d["objects"]
assert any("room opened: 1-Second" in l["text"] for l in d["log"])
PY
  echo "FAIL: the dump of the passing script is not what it should be"
  failures=$((failures + 1))
fi

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
