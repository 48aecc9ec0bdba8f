#!/bin/bash
# The four-clip show for record_under_load.js, each clip 320x180 at 25 fps (a
# quarter of the output, 640x360): for the programme a 30 s clip with a white
# flash and a 1 kHz beep (three frames long) at the start of every second,
# longer than the take so that no loop point (where a clip's clock restarts
# off the frame grid) moves its flashes; for the overlays three moving 4.6 s
# clips, looping between the flashes. Then the hog of
# record_under_load.peers.sh may start.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
flash_beep_clip 320x180 30
overlay_clips 320x180
: >load-start
