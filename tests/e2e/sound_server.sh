#!/usr/bin/env bash
# Sound through a sound server: a private PulseAudio with a null sink (nothing is heard), the game
# in a real window under Xvfb without --mute. The game must say it plays through pulseaudio, its
# music must show up as a stream on the server, and nothing may reach stderr.
# Usage: sound_server.sh PATH-TO-sunny-hospital. Exits 77 (skipped) without pulseaudio or Xvfb.
set -uo pipefail
bin=${1:?usage: sound_server.sh BIN}
shots=$(mktemp -d)
for tool in pulseaudio pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/setup.sh installs pulseaudio and pulseaudio-utils)"
    exit 77
  fi
done
# shellcheck source=window_lib.sh
. "$(dirname "$0")/window_lib.sh"
pulse=""
trap '[ -n "$pulse" ] && kill "$pulse" 2>/dev/null; cleanup; rm -rf "$shots"' EXIT

mkdir -p "$work/pulse"
export XDG_RUNTIME_DIR="$work/pulse" PULSE_SERVER="unix:$work/pulse/native"
HOME="$work/pulse" pulseaudio --daemonize=no --exit-idle-time=-1 -n --disable-shm=yes \
  --load=module-null-sink \
  --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  >"$work/pulse.log" 2>&1 &
pulse=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "SKIP: no PulseAudio server could be started here: $(tail -3 "$work/pulse.log")"
  exit 77
fi

"$bin" --window 640x360 --data-dir "$work/data" --room 1-MainMenu --dump "$work/dump.json" \
  2>"$work/game.log" &
game=$!
timeout 20 xdotool search --sync --onlyvisible --name "Sunny Hospital" >/dev/null
streams=0
for _ in $(seq 40); do
  streams=$(pactl list short sink-inputs | wc -l)
  [ "$streams" -gt 0 ] && break
  sleep 0.25
done
[ "$streams" -gt 0 ] && echo "ok: the game plays $streams stream(s) on the server" ||
  { echo "FAIL: no stream from the game on the sound server"; failures=$((failures + 1)); }
stop_game
python3 - "$work/dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
log = [l["text"] for l in json.load(open(sys.argv[1]))["log"] if l["text"].startswith("sound")]
assert "sound: playing through pulseaudio" in log, log
print("ok:", log)
PY
[ -s "$work/game.log" ] && { echo "FAIL: stderr: $(head -5 "$work/game.log")"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
