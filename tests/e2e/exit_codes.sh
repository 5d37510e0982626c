#!/usr/bin/env bash
# The program's exit codes: 0 success, 1 a failed expectation, 2 a bad command line or script.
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
