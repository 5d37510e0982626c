#!/usr/bin/env bash
# Sharing in the reception and the first start's panels, with the real program on one data folder:
# the saved picture (a PNG of the whole screen, 8-bit RGB without alpha), its copy and text for the
# grown-ups, the events of the button in the analytics file; then the privacy panel accepted and
# gone after a restart.
# Usage: share_privacy.sh PATH-TO-sunny-hospital SHOTS-DIR
set -uo pipefail
bin=${1:?usage: share_privacy.sh BIN SHOTS-DIR}
shots=${2:?shots dir}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
shots=$(realpath "$shots")
data=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A byte of a file, as a number.
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# A big-endian 32-bit number of a file.
word() { od -An -tu1 -j "$2" -N4 "$1" | awk '{print (($1*256+$2)*256+$3)*256+$4}'; }

cd "$shots" || exit 1
sed "s|PICTURES|$data/pictures|" "$here/share_reception.json" >"$data/share.json"
"$bin" --headless --window 1280x720 --room 2-Reception --data-dir "$data" \
  --script "$data/share.json" || fail "share_reception"

shopt -s nullglob
saved=("$data"/Quillmoor/TempImages*.png)
[ ${#saved[@]} -eq 1 ] || fail "expected one picture in $data/Quillmoor, found ${#saved[@]}"
png=${saved[0]}
[[ $(basename "$png") =~ ^TempImages[0-9]{6,8}_[0-9]{3,6}\.png$ ]] || fail "file name $(basename "$png")"
[ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" = PNG ] || fail "$png is not a PNG"
[ "$(word "$png" 16)" = 1280 ] && [ "$(word "$png" 20)" = 720 ] ||
  fail "picture is $(word "$png" 16)x$(word "$png" 20), not the screen's 1280x720"
[ "$(byte "$png" 24)" = 8 ] || fail "bit depth $(byte "$png" 24)"
[ "$(byte "$png" 25)" = 2 ] || fail "colour type $(byte "$png" 25): not RGB without alpha"
size=$(stat -c %s "$png")
[ "$size" -gt 20000 ] || fail "picture of $size bytes is too small to hold the room"
copy="$data/pictures/$(basename "$png")"
cmp -s "$png" "$copy" || fail "no copy for the grown-ups at $copy"
grep -q "Sunny Hospital" "${copy%.png}.txt" || fail "no share text beside the copy"
for event in "Main Scene: ShareButton_Clicked" "Main Scene: Lamp_Clicked" \
  "Main Scene: TelePhone_Clicked"; do
  grep -q "\"event\":\"UI: 2-Reception: $event\"" "$data/analytics.jsonl" ||
    fail "no event line \"UI: 2-Reception: $event\" in $data/analytics.jsonl"
done
cp "$png" "$shots/share-saved.png"

for run in privacy_first_start privacy_after_restart; do
  "$bin" --headless --room 1-MainMenu --data-dir "$data" --script "$here/$run.json" || fail "$run"
done
# The panels' lines and their buttons', as the first start's scenario played them.
for event in "PrivacyPanel: Accept_Clicked" "PrivacyPanel_Closed" "GDPRPanel: Yes_Clicked" \
  "GDPRPanel_Closed" "RatePanel_Opened" "RatePanel: RateUs_Clicked" "RatePanel: Stay_Clicked" \
  "RatePanel_Closed"; do
  grep -q "\"event\":\"UI: 1-MainMenu: $event\"" "$data/analytics.jsonl" ||
    fail "no event line \"UI: 1-MainMenu: $event\" in $data/analytics.jsonl"
done
# Nothing is set to receive the diary, so nothing was sent.
[ ! -e "$data/analytics.sending.jsonl" ] || fail "lines set aside for an upload nobody configured"
echo "shared picture $size bytes, panels kept across a restart; pictures in $shots"
