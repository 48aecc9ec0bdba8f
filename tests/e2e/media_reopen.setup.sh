#!/bin/bash
# For media_reopen.js: three clips kept aside in held/ (red.mp4, blue.mp4
# and green.mp4, 4 s of one colour), which media_reopen.peers.sh puts back.
set -e
mkdir -p held
for clip in red:FF0000 blue:0000FF green:00FF00; do
    "$FFMPEG" -nostdin -v error -f lavfi -i "color=0x${clip#*:}:s=640x360:r=25:d=4" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p "held/${clip%%:*}.mp4"
done
printf '%s' "$WORK" >work-folder.txt
