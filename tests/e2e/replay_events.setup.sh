#!/bin/bash
# A 3 s test pattern the Replay input records.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=320x180:r=25:d=3" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 pattern.mkv
