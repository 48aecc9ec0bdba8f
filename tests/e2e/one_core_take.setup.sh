#!/bin/bash
# The show of one_core_take.js: a moving 20 s 1280x720 clip at 25 fps with
# sound, and three moving 4.6 s clips of 480x270 for the overlays.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=1280x720:r=25:d=20" -f lavfi -i "sine=f=440:d=20:sample_rate=48000" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -ac 2 moving.mp4
overlay_clips 480x270
