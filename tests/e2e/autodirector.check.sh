#!/bin/bash
# Judges autodirector.js's badge: the AUTO box's dark green (0, 120, 0 over
# the blue wide shot) in the top left corner of the Output monitor, and none
# on the grey Preview; and the window's level bars, which move while it is off.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
greens() {  # png x y: pixels of the box's green in the view's 90x40 top left corner
    "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=90:40:$2:$3,format=rgb24" -f rawvideo - \
        | od -An -v -tu1 -w3 | awk '$2 >= 80 && $2 > $1 + 50 && $2 >= $3 { n++ } END { print n + 0 }'
}
read -r _ _ png preview output < <(grep -a '^\[log\] badge-views ' output.txt | tail -1)
[ -n "${output:-}" ] || { echo "autodirector: no badge views logged" >&2; exit 1; }
IFS=, read -r px py _ _ <<<"$preview"
IFS=, read -r ox oy _ _ <<<"$output"
n=$(greens "$png" "$ox" "$oy")
[ "$n" -ge 100 ] || { echo "autodirector: no AUTO badge on the Output monitor ($n pixels)" >&2; exit 1; }
n=$(greens "$png" "$px" "$py")
[ "$n" -eq 0 ] || { echo "autodirector: a badge on the Preview monitor ($n pixels)" >&2; exit 1; }

# The Auto Director window's rows while it is off: the grab with the probe
# mic loud and the one with it quiet differ inside the rows' rectangle.
read -r _ _ loud quiet rows < <(grep -a '^\[log\] bars-grabs ' output.txt | tail -1)
[ -n "${rows:-}" ] || { echo "autodirector: no level-bar grabs logged" >&2; exit 1; }
IFS=, read -r rx ry rw rh <<<"$rows"
crop_sum() { "$FFMPEG" -nostdin -v error -i "$1" -vf "crop=$rw:$rh:$rx:$ry,format=rgb24" -f rawvideo - | md5sum; }
a=$(crop_sum "$loud") b=$(crop_sum "$quiet")
[ -n "$a" ] && [ "$a" != "$b" ] || { echo "autodirector: the level bars did not move while off" >&2; exit 1; }
exit 0
