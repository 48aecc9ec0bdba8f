#!/bin/bash
# Judges ptz.js after the run: the zoomed Output's left edge (ffmpeg) is no
# longer the colour the bars had there before the zoom.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
read -r _ _ before < <(grep -a '^\[log\] zoomed-edge ' output.txt | tail -1)
[ -n "${before:-}" ] || { echo "ptz: no zoomed-edge line" >&2; exit 1; }
after=$("$FFMPEG" -nostdin -v error -i zoomed.png -vf "format=rgb24,crop=1:1:20:180" -frames:v 1 -f rawvideo - |
    od -An -tu1 -v | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr ' ' ',')
python3 - "$before" "$after" <<'PY' || { echo "ptz: the edge pixel stayed $after (was $before)" >&2; exit 1; }
import sys
a = [int(v) for v in sys.argv[1].split(",")]
b = [int(v) for v in sys.argv[2].split(",")]
assert max(abs(x - y) for x, y in zip(a, b)) > 40, (a, b)
PY
