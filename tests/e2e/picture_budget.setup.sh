#!/bin/bash
# Pictures for picture_budget.js, made here rather than kept: a GIF of
# 6.9 KB whose 300 frames of 40 ms on a 2000x2000 canvas each change one
# pixel, and a greyscale PNG of 249 KB naming 16000x16000 (both by
# tests/support/hostile_files.py); a GIF of 10 frames of 400 ms on
# 1920x1080, red, green and blue in turn and the last one white, too large
# to hold whole; and where the work folder is.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/../support/hostile_files.py" many-frames many.gif --frames 300
python3 "$here/../support/hostile_files.py" wide-png wide.png
turn() { echo "if(eq(N\\,9)\\,255\\,255*eq(mod(N\\,3)\\,$1))"; }
"$FFMPEG" -nostdin -v error -f lavfi \
    -i "nullsrc=s=1920x1080:r=2.5,trim=end_frame=10,geq=r='$(turn 0)':g='$(turn 1)':b='$(turn 2)'" -loop 0 cycle.gif
printf '%s' "$WORK" >work-folder.txt
