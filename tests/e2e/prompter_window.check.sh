#!/bin/bash
# After prompter_window.js: the save into the read-only folder left the old
# file byte for byte, and the display after M is the grab before it flipped
# left to right (ffmpeg, on the second monitor's half of the screen).
set -u
. "$(dirname "$0")/picture_checks.sh"
[ "$(id -u)" != 0 ] || chattr -i locked
chmod u+w locked
cmp locked/old.txt old.copy || { echo "the read-only folder's script changed"; exit 1; }
crop="crop=1920:1080:1920:0"
flipped=$(mean_difference <(${FFMPEG:-ffmpeg} -v error -i mirrored.png -vf "$crop" -f image2pipe -c:v png -) \
                          <(${FFMPEG:-ffmpeg} -v error -i plain.png -vf "$crop" -f image2pipe -c:v png -) hflip)
same=$(mean_difference <(${FFMPEG:-ffmpeg} -v error -i mirrored.png -vf "$crop" -f image2pipe -c:v png -) \
                       <(${FFMPEG:-ffmpeg} -v error -i plain.png -vf "$crop" -f image2pipe -c:v png -) null)
echo "mirrored vs plain: flipped $flipped, as it is $same"
[ -n "$flipped" ] && [ -n "$same" ] || { echo "ffmpeg measured nothing"; exit 1; }
awk -v d="$flipped" -v s="$same" 'BEGIN { exit !(d < 1.5 && s > 4 * d + 0.5) }' ||
    { echo "the display after M is not the plain one flipped"; exit 1; }
# The settings tab's 200 px fills more of the reading band (rows 330 to 380
# of the 1080-line picture) than 96 px did.
band() {
    ${FFMPEG:-ffmpeg} -v error -i "$1" -vf "crop=iw:50:0:330" -f rawvideo -pix_fmt rgb24 - | python3 -c '
import sys
data = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(data), 3) if max(data[i], data[i + 1], data[i + 2]) > 150))'
}
small=$(band size96.png) large=$(band size200.png)
echo "bright pixels in the reading band: $small at 96 px, $large at 200 px"
[ -n "$small" ] && [ -n "$large" ] && [ "$large" -gt $((small * 3 / 2)) ] ||
    { echo "the font size did not reach the picture"; exit 1; }
echo "prompter window files ok"
