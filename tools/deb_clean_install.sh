#!/usr/bin/env bash
# Installs the Debian package on a clean Debian 12 with apt, as a family's machine would get it,
# and plays it there: a minimal bookworm made with debootstrap, `apt-get install ./the.deb` pulling
# the runtime packages from the Debian mirror, then the menu and the reception played headless by
# an ordinary user. Needs root, debootstrap and the Debian mirror; the tree is kept for reuse.
# Usage: tools/deb_clean_install.sh PACKAGE.deb [ROOT-DIR]   (default ROOT-DIR: /var/tmp/sunny-bookworm)
set -euo pipefail
deb=$(realpath "${1:?usage: deb_clean_install.sh PACKAGE.deb [ROOT-DIR]}")
root=${2:-/var/tmp/sunny-bookworm}
here=$(cd "$(dirname "$0")/.." && pwd)

[ "$(id -u)" -eq 0 ] || { echo "deb_clean_install: must run as root (chroot)"; exit 2; }
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "== debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
cleanup() { umount "$root/proc" "$root/dev" 2>/dev/null || true; }
trap cleanup EXIT
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/"

echo "== apt-get install $(basename "$deb")"
cp "$deb" "$root/tmp/sunny.deb"
chroot "$root" sh -c 'apt-get update -q >/dev/null && apt-get install -y -q /tmp/sunny.deb' \
  | grep -E '^(Setting up sunny|E:)' || true
chroot "$root" dpkg -s sunny-hospital | grep -q 'Status: install ok installed'

echo "== play as an ordinary user"
chroot "$root" sh -c 'id kid >/dev/null 2>&1 || useradd -m kid'
cp "$here/tests/e2e/installed_play.json" "$root/tmp/installed_play.json"
chmod 644 "$root/tmp/installed_play.json"
chroot "$root" su kid -c 'cd && rm -f installed-reception.json &&
  sunny-hospital --headless --script /tmp/installed_play.json'
python3 - "$root/home/kid/installed-reception.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
assert d["room"]["name"] == "2-Reception", d["room"]
assert "content folder: /usr/share/sunny-hospital" in [l["text"] for l in d["log"]]
PY
ls "$root/home/kid/.local/share/sunny-hospital/store.sqlite" >/dev/null
echo "ok: installed with apt on a clean bookworm, played from the menu into the reception;"
echo "    screenshots in $root/home/kid/installed-{menu,reception}.png"
