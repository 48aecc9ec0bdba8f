#!/bin/bash
# Judges ndi_4k_source.js's programme, saved while the 4K camera was on air:
# ffmpeg's decoding of the published bars, scaled to the show's 1920x1080
# (within 8 a channel, netvideo_judge.py).
set -u
cd "${WORK:-.}"
python3 "$(dirname "${BASH_SOURCE[0]}")/netvideo_judge.py" bars-reference.png on-air.png 1920x1080 8 ||
    { echo "ndi_4k_source: the programme is not the bars" >&2; exit 1; }
