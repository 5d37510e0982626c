#!/usr/bin/env bash
# Plays a scenario headless on the demo room and checks that it passed and wrote its pictures and
# dumps. Usage: run_scenario.sh PATH-TO-sunny-hospital SCRIPT SHOTS-DIR
# The script's relative file names land in SHOTS-DIR.
set -uo pipefail
bin=${1:?usage: run_scenario.sh BIN SCRIPT SHOTS-DIR}
script=$(realpath "${2:?script}")
shots=${3:?shots dir}
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

cd "$shots" || exit 1
"$bin" --headless --data-dir "$data" --room 90-Demo --script "$script" \
  --dump "$shots/demo-final.json" --screenshot "$shots/demo-final.png"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: the scenario exited with $rc"
  exit 1
fi
# Every picture and dump the script names must be there and readable.
python3 - "$script" "$shots" <<'PY' || exit 1
import json, os, sys
script, shots = sys.argv[1], sys.argv[2]
steps = json.load(open(script))["steps"]
files = [s["screenshot"] for s in steps if "screenshot" in s] + ["demo-final.png"]
dumps = [s["dump"] for s in steps if "dump" in s] + ["demo-final.json"]
for f in files:
    with open(os.path.join(shots, f), "rb") as fh:
        assert fh.read(8) == b"\x89PNG\r\n\x1a\n", f + " is not a PNG"
for f in dumps:
    d = json.load(open(os.path.join(shots, f)))
    assert d["room"]["name"] == "90-Demo", (f, d["room"])
    assert any(o["path"] == "Canvas/StarButton" for o in d["objects"]), f
print("scenario passed; pictures:", ", ".join(files), "dumps:", ", ".join(dumps))
PY
