#!/bin/bash
# Judges audio_visualizer.js's bars from outside the program: ffmpeg decodes
# the saved output's bar area (x 160..1760, y 290..790) and the column that
# lights highest must be the band holding 1 kHz, x 1047 ± 25.
set -u
cd "${WORK:-.}"
[ -f bars.png ] || { echo "audio_visualizer: no bars.png" >&2; exit 1; }
read -r x top < <("$FFMPEG" -nostdin -v error -i bars.png -vf "crop=1600:500:160:290,format=gray" -f rawvideo - |
    od -An -v -tu1 -w1600 |
    awk '{ for (c = 1; c <= NF; ++c) if ($c > 40 && !(c in first)) first[c] = NR }
         END { best = 100000; for (c in first) if (first[c] < best) best = first[c];
               n = 0; sum = 0; for (c in first) if (first[c] == best) { sum += c; ++n }
               if (n == 0) print -1, -1; else printf "%d %d\n", 160 + sum / n - 1, 290 + best - 1 }')
echo "audio_visualizer: tallest bar at x $x, top $top"
if (( x < 1022 || x > 1072 )); then
    echo "audio_visualizer: the tallest bar stands at x $x, not 1047 ± 25" >&2
    exit 1
fi
