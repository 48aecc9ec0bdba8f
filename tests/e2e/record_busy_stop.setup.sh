#!/bin/bash
# The four-clip show of record_busy_stop.js, every clip 1920x1080 at 25 fps:
# for the programme a 20 s flash-and-beep clip (longer than the take), for
# the overlays three moving 4.6 s clips. Then the hog may start.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
flash_beep_clip 1920x1080 20
overlay_clips 1920x1080
: >load-start
