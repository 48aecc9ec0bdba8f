#!/bin/bash
# After scoreboard_picture.js: where each saved layout's panel lies, from
# its alpha channel decoded by ffmpeg (pixels more opaque than the shadow);
# the full board's scores read by tesseract, and its shot clock of 4.9 s
# drawn in #FF6F3C.
set -u
box() { # png: "left-right x top-bottom"
    local size
    size=$(${FFPROBE:-ffprobe} -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1")
    ${FFMPEG:-ffmpeg} -v error -i "$1" -vf alphaextract -f rawvideo -pix_fmt gray - |
        python3 -c '
import sys
w, h = map(int, sys.argv[1].split("x"))
data = sys.stdin.buffer.read()
xs, ys = [], []
for y in range(h):
    row = data[y * w:(y + 1) * w]
    hits = [x for x, a in enumerate(row) if a > 128]
    if hits:
        xs += [hits[0], hits[-1]]
        ys.append(y)
print("%d-%d x %d-%d" % (min(xs), max(xs) + 1, min(ys), max(ys) + 1) if xs else "empty")' "$size"
}
failed=0
expect() { # png box what
    local got
    got=$(box "$1")
    echo "$3: $got"
    [ "$got" = "$2" ] || { echo "  expected $2"; failed=1; }
}
expect bug-logos.png "64-784 x 64-118" "the basketball bug with logos"
expect bug-football.png "64-552 x 64-118" "the football bug without a logo (a text file named .png)"
expect bar.png "408-1512 x 908-1024" "the basketball bar"
expect full.png "190-1730 x 170-910" "the full board"
reads() { # png x y w h text: tesseract on that part at half size
    local got
    ${FFMPEG:-ffmpeg} -v error -y -i "$1" -vf "crop=$4:$5:$2:$3,scale=iw/2:ih/2:flags=lanczos" part.png || return 1
    got=$(tesseract part.png - --psm 7 2>/dev/null | tr -d ' \n')
    echo "tesseract read \"$got\" for $6"
    [ "$got" = "$6" ] || failed=1
}
reads full.png 260 548 400 270 54
reads full.png 1260 548 400 270 49
# Pixels of the shot clock's colour inside its box (-95, -138 from the board's centre at 960, 590).
orange=$(${FFMPEG:-ffmpeg} -v error -i full.png -vf crop=190:112:865:452 -f rawvideo -pix_fmt rgb24 - |
    python3 -c '
import sys
d = sys.stdin.buffer.read()
print(sum(1 for i in range(0, len(d), 3) if abs(d[i] - 0xFF) < 12 and abs(d[i + 1] - 0x6F) < 12 and abs(d[i + 2] - 0x3C) < 12))')
echo "shot clock pixels in #FF6F3C: $orange"
[ "$orange" -gt 200 ] || failed=1
exit $failed
