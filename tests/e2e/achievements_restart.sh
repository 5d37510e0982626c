#!/usr/bin/env bash
# Achievements across a restart: the first run credits, unlocks and claims; the second run of the
# program, on the same data folder, finds all of it kept.
# Usage: achievements_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=${1:?usage: achievements_restart.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

cd "$shots" || exit 1
# Room scenarios play as a family whose parent switched ads off (interstitials would cover the
# rooms at room changes); tests/e2e/ads_play.sh plays the ads themselves.
mkdir -p "$data/config" && echo '{"adsOff": true}' > "$data/config/parents.json"
for run in achievements_first_run achievements_after_restart; do
  if ! "$bin" --headless --room 2-Reception --data-dir "$data" --script "$here/$run.json"; then
    echo "FAIL: $run"
    exit 1
  fi
done
[ -s "$data/store.sqlite" ] || { echo "FAIL: no store in the data folder"; exit 1; }
echo "achievements kept across a restart; pictures in $shots"
