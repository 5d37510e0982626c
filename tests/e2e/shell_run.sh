#!/usr/bin/env bash
# Plays a shell scenario headless from the start room (room 0) and checks that it passed and wrote
# its pictures. Usage: shell_run.sh PATH-TO-sunny-hospital SCRIPT SHOTS-DIR
# The script's relative file names land in SHOTS-DIR.
set -uo pipefail
bin=${1:?usage: shell_run.sh BIN SCRIPT SHOTS-DIR}
script=$(realpath "${2:?script}")
shots=${3:?shots dir}
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

cd "$shots" || exit 1
"$bin" --headless --data-dir "$data" --script "$script"
rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: the scenario exited with $rc"
  exit 1
fi
python3 - "$script" "$shots" <<'PY' || exit 1
import json, os, sys
script, shots = sys.argv[1], sys.argv[2]
files = [s["screenshot"] for s in json.load(open(script))["steps"] if "screenshot" in s]
for f in files:
    with open(os.path.join(shots, f), "rb") as fh:
        assert fh.read(8) == b"\x89PNG\r\n\x1a\n", f + " is not a PNG"
print("scenario passed; pictures:", ", ".join(files))
PY
