#!/bin/bash
# After prompter_picture.js: the view with both mirrors is the plain one
# turned by 180 degrees (ffmpeg), and over the red programme the output
# holds the script's green text in the reading band and no red anywhere.
set -u
mean_difference() { # filter prefix
    ${FFMPEG:-ffmpeg} -v error -i mirrored.png -i plain.png -filter_complex \
        "$1blend=all_mode=difference,format=gray,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
        -f null - 2>&1 | grep -o 'YAVG=[0-9.]*' | head -1 | cut -d= -f2
}
turned=$(mean_difference '[1:v]hflip,vflip[turned];[0:v][turned]')
same=$(mean_difference '[0:v][1:v]')
echo "mean difference: mirrored vs turned $turned, mirrored vs plain $same"
[ -n "$turned" ] && [ -n "$same" ] || { echo "ffmpeg measured nothing"; exit 1; }
awk -v d="$turned" -v s="$same" 'BEGIN { exit !(d < 0.5 && s > 4 * d + 1) }' ||
    { echo "the mirrored view is not the plain one turned by 180 degrees"; exit 1; }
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
