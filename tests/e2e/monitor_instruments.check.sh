#!/bin/bash
# Judges what monitor_instruments.js logged beyond single pixels: the GRID 3
# guide (grey about 200 within a pixel of a third of the picture's width)
# and the fade-to-black banner, which blinks: red in some of three snapshots
# 500 ms apart and not in the others.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "monitor_instruments: $*" >&2; failures=$((failures + 1)); }
# The rgb24 bytes of a w x 1 strip at x,y.
strip() { "$FFMPEG" -nostdin -v error -i "$1" -vf "format=rgb24,crop=$2:1:$3:$4" -frames:v 1 -f rawvideo - | od -An -tu1 -v; }

read -r _ _ png point < <(grep -a '^\[log\] guide-line ' output.txt | tail -1)
if [ -z "${point:-}" ]; then
    fail "no guide line logged"
else
    x=${point%,*} y=${point#*,}
    strip "$png" 5 $((x - 2)) "$y" | tr -s ' \n' '\n' | grep -v '^$' | paste - - - |
        awk '$1 >= 170 && $1 <= 230 && $2 >= 170 && $2 <= 230 && $3 >= 170 && $3 <= 230 { found = 1 } END { exit !found }' ||
        fail "no grey guide near $point in $png"
fi

read -r _ _ first second third point < <(grep -a '^\[log\] banner ' output.txt | tail -1)
if [ -z "${point:-}" ]; then
    fail "no banner logged"
else
    x=${point%,*} y=${point#*,}
    red=0
    for png in "$first" "$second" "$third"; do
        read -r r g b < <(strip "$png" 1 "$x" "$y")
        if [ -n "${b:-}" ] && ((r >= 150 && r <= 215 && g <= 25 && b <= 25)); then red=$((red + 1)); fi
    done
    ((red >= 1 && red <= 2)) || fail "the banner is red in $red of the three snapshots at $point"
fi
exit $((failures > 0))
