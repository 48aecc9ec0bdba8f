# A still of a green left half and a red right half, a black/white split,
# and a Colour Correction preset whose lift has two numbers.
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "color=0x00FF00:s=160x180" -f lavfi -i "color=0xFF0000:s=160x180" \
    -filter_complex "[0:v][1:v]hstack" -frames:v 1 split.png
printf '{"lift": [0, 0], "hue": 90}\n' >short-lift.json
printf '%s' "$WORK" >work-folder.txt
"$FFMPEG" -nostdin -v error -f lavfi -i "color=black:s=960x1080" -f lavfi -i "color=white:s=960x1080" \
    -filter_complex "[0:v][1:v]hstack" -frames:v 1 blackwhite.png
# An inverting 2-point cube (red fastest) and a mask white on its left half.
{
    echo "LUT_3D_SIZE 2"
    for b in 0 1; do for g in 0 1; do for r in 0 1; do
        echo "$((1 - r)) $((1 - g)) $((1 - b))"
    done; done; done
} >invert.cube
"$FFMPEG" -nostdin -v error -f lavfi -i "color=white:s=160x180" -f lavfi -i "color=black:s=160x180" \
    -filter_complex "[0:v][1:v]hstack" -frames:v 1 left-white.png
