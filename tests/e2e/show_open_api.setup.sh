#!/bin/bash
# Media of the twelve-input show of show_open_api.js: four 1080p25 clips, a
# still, a tone, and where the work folder is (the inputs' paths are
# absolute).
set -eu
. "$(dirname "$0")/take_media.sh"
flash_beep_clip 1920x1080 6
overlay_clips 1920x1080
"$FFMPEG" -nostdin -v error -f lavfi -i "color=c=0x3366CC:s=1920x1080" -frames:v 1 still.png
"$FFMPEG" -nostdin -v error -f lavfi -i "aevalsrc=0.25*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):s=48000:d=4" \
    -c:a pcm_s16le tone.wav
printf '%s' "$WORK" >work-folder.txt
