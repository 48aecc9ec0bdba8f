#!/bin/bash
# For last_asks.js: clip.mp4, 30 s of a moving test picture.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc=s=320x180:r=25:d=30" -c:v libx264 -preset ultrafast -pix_fmt yuv420p clip.mp4
printf '%s' "$WORK" >work-folder.txt
