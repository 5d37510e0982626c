#!/usr/bin/env bash
# Plays a scenario headless and checks that it passed and wrote the pictures and dumps it names.
# Usage: run_scenario.sh PATH-TO-sunny-hospital SCRIPT SHOTS-DIR [GAME-ARGS...]
# The script's relative file names land in SHOTS-DIR; GAME-ARGS go to the game (e.g. --room).
set -uo pipefail
bin=${1:?usage: run_scenario.sh BIN SCRIPT SHOTS-DIR [GAME-ARGS...]}
script=$(realpath "${2:?script}")
shots=${3:?shots dir}
shift 3
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# Room scenarios play as a family whose parent switched ads off (interstitials would cover the
# rooms at room changes); tests/e2e/ads_play.sh plays the ads themselves.
mkdir -p "$data/config" && echo '{"adsOff": true}' > "$data/config/parents.json"

cd "$shots" || exit 1
"$bin" --headless --data-dir "$data" --script "$script" "$@"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: the scenario exited with $rc"
  exit 1
fi
python3 - "$script" "$shots" <<'PY' || exit 1
import json, os, sys
script, shots = sys.argv[1], sys.argv[2]
steps = json.load(open(script))["steps"]
files = [s["screenshot"] for s in steps if "screenshot" in s]
dumps = [s["dump"] for s in steps if "dump" in s]
for f in files:
    with open(os.path.join(shots, f), "rb") as fh:
        assert fh.read(8) == b"\x89PNG\r\n\x1a\n", f + " is not a PNG"
for f in dumps:
    d = json.load(open(os.path.join(shots, f)))
    assert d["objects"] and "room" in d, f + " is not a whole dump"
print("scenario passed; pictures:", ", ".join(files) or "none", "dumps:", ", ".join(dumps) or "none")
PY
