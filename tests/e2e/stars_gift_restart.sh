#!/usr/bin/env bash
# Six stars collected across the reception and the maternity ward open the gift box; the gift it
# brings shows up in its room, and again after the program is started anew on the same data folder.
# Usage: stars_gift_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=${1:?usage: stars_gift_restart.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

cd "$shots" || exit 1
if ! "$bin" --headless --room 2-Reception --data-dir "$data" --script "$here/stars_gift_play.json"; then
  echo "FAIL: stars_gift_play"
  exit 1
fi
if ! "$bin" --headless --room 5-Garden --data-dir "$data" --script "$here/stars_gift_after_restart.json"; then
  echo "FAIL: stars_gift_after_restart"
  exit 1
fi
echo "six stars in two rooms, the gift box opened, its gift kept across a restart; pictures in $shots"
