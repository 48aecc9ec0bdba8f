#!/bin/bash
# After prompter_picture.js: the view with both mirrors is the plain one
# turned by 180 degrees (ffmpeg), and over the red programme the output
# holds the script's green text in the reading band and no red anywhere.
set -u
. "$(dirname "$0")/picture_checks.sh"
turned_by_180 mirrored.png plain.png 0.5 || exit 1
counts=$(${FFMPEG:-ffmpeg} -v error -i over-red.png -f rawvideo -pix_fmt rgb24 - | python3 -c '
import sys
w, h = 1920, 1080
data = sys.stdin.buffer.read()
green = red = 0
for y in range(h):
    row = data[y * w * 3:(y + 1) * w * 3]
    for x in range(0, w, 2):
        r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
        if r > 200 and g < 60 and b < 60:
            red += 1
        if 300 < y < 412 and g > 200 and r < 90 and b < 90:
            green += 1
print(green, red)')
read -r green red <<<"$counts"
echo "over red: $green green text pixels in the reading band, $red red pixels"
[ "$red" = 0 ] && [ "$green" -gt 300 ] || { echo "the output does not show the teleprompter over red"; exit 1; }
echo "prompter picture files ok"
