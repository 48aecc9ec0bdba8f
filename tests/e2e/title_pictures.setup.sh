#!/bin/bash
# For title_pictures.js: a title file of three picture layers side by side
# (A, B and C, 640x360 each across the middle), four PNGs of 8000x8000 of
# one colour each (200 KB, 244 MB decoded) and an SVG compressed to 256 KB
# that inflates to 256 MB (by tests/support/hostile_files.py); and where
# the work folder is.
set -eu
make=$(cd "$(dirname "$0")" && pwd)/../support/hostile_files.py
titles="$WORK/home/Documents/KavrenStorage/Titles"
mkdir -p "$titles"
cat >"$titles/pictures.kavrtitle" <<'TITLE'
{"format": "Kavren-title", "id": "e2e-pictures", "name": "Pictures", "width": 1920, "height": 1080,
 "layers": [
  {"type": "image", "name": "A", "x": 0, "y": 360, "w": 640, "h": 360, "src": "", "sizeMode": "Stretch", "animation": "None"},
  {"type": "image", "name": "B", "x": 640, "y": 360, "w": 640, "h": 360, "src": "", "sizeMode": "Stretch", "animation": "None"},
  {"type": "image", "name": "C", "x": 1280, "y": 360, "w": 640, "h": 360, "src": "", "sizeMode": "Stretch", "animation": "None"}
 ]}
TITLE
for picture in red:FF0000 green:00FF00 blue:0000FF amber:FFBF00; do
    python3 "$make" wide-png "${picture%%:*}.png" --side 8000 --colour "${picture##*:}"
done
python3 "$make" svgz-bomb bomb.svgz --size 256
printf '%s' "$WORK" >work-folder.txt
