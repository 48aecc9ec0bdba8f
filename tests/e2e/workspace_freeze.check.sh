#!/bin/bash
# After workspace_freeze.js: the frozen Output read-backs equal each other,
# the second freeze's equals its freeze picture (the one left in the
# folder), and the live ones differ (ffmpeg's PSNR); and
# the three stills are 1920×1080 pictures of the Preview's blue.
set -u
cd "$WORK"
failed=0
fail() { echo "check: $1"; failed=1; }

# The average PSNR of two pictures: "inf" when they are equal.
psnr() {
    "$FFMPEG" -nostdin -i "$1" -i "$2" -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
        sed -n 's/.*PSNR.* average:\([^ ]*\).*/\1/p' | tail -n 1
}

pictures=(data/freeze/freeze-*.png)
[ ${#pictures[@]} = 1 ] && [ -f "${pictures[0]}" ] || fail "one freeze picture, not ${pictures[*]}"
[ "$(psnr frozen-1.png frozen-2.png)" = inf ] || fail "the frozen Output moved: $(psnr frozen-1.png frozen-2.png)"
[ "$(psnr toggled.png "${pictures[0]}")" = inf ] ||
    fail "the frozen Output is not the freeze picture: $(psnr toggled.png "${pictures[0]}")"
live=$(psnr live-1.png live-2.png)
[ -n "$live" ] && [ "$live" != inf ] || fail "the live signal did not move: $live"

mapfile -t stills < <(find "home/Documents/Kavren Stills" -name 'Still *.png' | sort)
[ ${#stills[@]} = 3 ] || fail "three stills, not ${#stills[@]}"
for still in "${stills[@]}"; do
    size=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$still")
    [ "$size" = 1920x1080 ] || fail "$still is $size"
    rgb=$("$FFMPEG" -nostdin -v error -i "$still" -vf "format=rgb24,crop=1:1:960:540" -frames:v 1 -f rawvideo - |
        od -An -tu1 | xargs)
    [ "$rgb" = "0 0 255" ] || fail "$still shows $rgb, not the Preview's blue"
done
exit $failed
