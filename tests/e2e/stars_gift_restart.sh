#!/usr/bin/env bash
# Six stars collected across the reception and the maternity ward open the gift box; the gift it
# brings shows up in its room, and again after the program is started anew on the same data folder.
# Usage: stars_gift_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
# shellcheck source=restart_lib.sh
. "$(dirname "$0")/restart_lib.sh"
play 2-Reception stars_gift_play
play 5-Garden stars_gift_after_restart
echo "six stars in two rooms, the gift box opened, its gift kept across a restart; pictures in $shots"
