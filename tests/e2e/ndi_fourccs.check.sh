#!/bin/bash
# Judges ndi_fourccs.js: each layout's snapshot is ffmpeg's bars (within 8
# a channel; UYVA's where it is opaque), and the programme with UYVA over blue shows the bars in
# UYVA's opaque right half (its clear left half, blue, the script judged).
set -u
cd "${WORK:-.}"
here=$(dirname "${BASH_SOURCE[0]}")
failures=0
# UYVA's own picture is clear on the left: its right half is judged.
for code in BGRX RGBA NV12 I420 YV12 UYVA; do
    region=0,0,640,360
    [ "$code" = UYVA ] && region=330,0,310,360
    python3 "$here/netvideo_judge.py" bars.png "$code.jpg" 640x360 8 "$region" ||
        { echo "ndi_fourccs: $code" >&2; failures=$((failures + 1)); }
done
python3 "$here/netvideo_judge.py" bars.png uyva-over-blue.png 1280x720 8 660,0,620,720 ||
    { echo "ndi_fourccs: UYVA's opaque half" >&2; failures=$((failures + 1)); }
if [ -s netsim/faults.log ]; then
    echo "ndi_fourccs: the strict runtime found faults: $(cat netsim/faults.log)" >&2
    failures=$((failures + 1))
fi
[ "$failures" = 0 ]
