#!/usr/bin/env bash
# The heart patient room and the patient ward played from the reception, then the program started
# again on the same data folder: the hearts tapped before are still counted.
# Usage: heart_ward_restart.sh PATH-TO-sunny-hospital SHOTS-DIR
# shellcheck source=restart_lib.sh
. "$(dirname "$0")/restart_lib.sh"
play 2-Reception heart_ward_play
play 7-HeartPatient heart_after_restart
echo "heart room and ward played, hearts kept across a restart; pictures in $shots"
