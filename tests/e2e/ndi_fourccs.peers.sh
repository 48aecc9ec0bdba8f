#!/bin/bash
# For ndi_fourccs.js: one stand-in NDI source a FourCC ("FOURCC BGRX", ...),
# each publishing the same 640x360 colour bars, which ffmpeg made (bars.png)
# and laid out as BGRX, RGBA, NV12, I420, YV12 (I420 with its chroma planes
# exchanged) and UYVA (UYVY, then an alpha plane: clear on the left half,
# opaque on the right). Below 720 lines the pictures are BT.601.
#   ndi_fourccs.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
layout() { # file pix_fmt [filter]
    "$ffmpeg" -nostdin -v error -y -i bars.png -frames:v 1 \
        -vf "scale=out_color_matrix=bt601:out_range=tv,format=$2${3:+,$3}" -f rawvideo "$1"
}
"$ffmpeg" -nostdin -v error -y -f lavfi -i smptehdbars=size=640x360 -frames:v 1 -pix_fmt rgb24 bars.png || exit 1
layout bars.bgrx bgr0 && layout bars.rgba rgba && layout bars.nv12 nv12 && layout bars.i420 yuv420p &&
    layout bars.yv12 yuv420p shuffleplanes=0:2:1 && layout bars.uyvy uyvy422 || exit 1
python3 -c '
import sys
row = bytes([0]) * 320 + bytes([255]) * 320
sys.stdout.buffer.write(open("bars.uyvy", "rb").read() + row * 360)' >bars.uyva || exit 1
for code in BGRX RGBA NV12 I420 YV12 UYVA; do
    lower=$(echo "$code" | tr A-Z a-z)
    netsim_publish "$lower" --proto ndi --name "FOURCC $code" --size 640x360 --fps 25/1 --fourcc "$code" \
        --video "bars.$lower" || exit 1
done
