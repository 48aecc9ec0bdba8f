#!/bin/bash
# For sdi_docs.js: the badges that must be missing. Each logged line
#   sdi-none <png> <x>,<y>,<w>,<h> <#RRGGBB>[,<#RRGGBB>...]
# holds when no pixel of that rectangle is near one of the colours (12 per
# channel for the red badge, 20 for the grey one, 40 for white text).
set -u
failed=0
while read -r _ _ png rect colours; do
    IFS=, read -r x y w h <<<"$rect"
    "$FFMPEG" -nostdin -v error -i "$png" -vf "format=rgb24,crop=$w:$h:$x:$y" -frames:v 1 -f rawvideo -y crop.rgb ||
        { echo "sdi-none: $png: ffmpeg failed"; failed=1; continue; }
    if ! python3 - "$colours" crop.rgb <<'PY'
import sys
tolerance = {"E0141E": 12, "464C54": 20, "FFFFFF": 40}
data = open(sys.argv[2], "rb").read()
for colour in sys.argv[1].split(","):
    hexa = colour.lstrip("#").upper()
    want = [int(hexa[i:i + 2], 16) for i in (0, 2, 4)]
    t = tolerance.get(hexa, 12)
    for i in range(0, len(data) - 2, 3):
        if all(abs(data[i + k] - want[k]) <= t for k in range(3)):
            sys.exit(f"#{hexa} at pixel {i // 3}")
PY
    then
        echo "sdi-none: $png $rect holds a badge colour"
        failed=1
    fi
done < <(grep '^\[log\] sdi-none ' output.txt)
exit $failed
