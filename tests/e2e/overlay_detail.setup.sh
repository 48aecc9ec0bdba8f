#!/bin/bash
# The fine pattern for overlay_detail.js: a 640x360 clip of one picture in
# which every pixel has another luma code (16 + (97x + 53y + 7xy) mod 220,
# neutral chroma, video range), coded losslessly.
set -e
python3 - <<'PY'
W, H = 640, 360
luma = bytes(16 + (97 * x + 53 * y + 7 * x * y) % 220 for y in range(H) for x in range(W))
chroma = bytes([128]) * (W // 2 * H // 2)
open("pattern.yuv", "wb").write(luma + chroma + chroma)
PY
"$FFMPEG" -nostdin -v error -f rawvideo -pix_fmt yuv420p -s 640x360 -r 25 -stream_loop 24 -i pattern.yuv \
    -c:v libx264 -qp 0 -preset ultrafast -g 25 -color_range tv -colorspace bt709 pattern.mp4
rm pattern.yuv
