#!/usr/bin/env bash
# The heart patient room and the patient ward played from the reception, then the program started
# again on the same data folder: the hearts tapped before are still counted.
# Usage: heart_ward_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=${1:?usage: heart_ward_restart.sh BIN SHOTS-DIR}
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
if ! "$bin" --headless --room 2-Reception --data-dir "$data" --script "$here/heart_ward_play.json"; then
  echo "FAIL: heart_ward_play"
  exit 1
fi
if ! "$bin" --headless --room 7-HeartPatient --data-dir "$data" --script "$here/heart_after_restart.json"; then
  echo "FAIL: heart_after_restart"
  exit 1
fi
echo "heart room and ward played, hearts kept across a restart; pictures in $shots"
