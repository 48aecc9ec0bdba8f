#!/bin/bash
# The show of record_overload.js: for the programme a 40 s 1280x720 flash-
# and-beep clip, longer than the take so that no loop point moves its
# flashes; for the overlays three moving 4.6 s clips of 480x270. Then the
# hog of busy_two_cores.sh may start.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
flash_beep_clip 1280x720 40
overlay_clips 480x270
: >load-start
