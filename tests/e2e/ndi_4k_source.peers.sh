#!/bin/bash
# For ndi_4k_source.js: the stand-in NDI source "CAM 4K" (netvideo_peers.sh)
# publishing 3840x2160 UYVY colour bars at 60 pictures a second, made by
# ffmpeg; bars-reference.png is the bars as ffmpeg decodes them.
#   ndi_4k_source.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
"$ffmpeg" -nostdin -v error -y -f lavfi -i smptehdbars=size=3840x2160 -frames:v 1 \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=uyvy422" -f rawvideo bars.uyvy || exit 1
"$ffmpeg" -nostdin -v error -y -f rawvideo -pix_fmt uyvy422 -s 3840x2160 -i bars.uyvy \
    -vf "scale=in_color_matrix=bt709:in_range=tv,format=rgb24" -frames:v 1 bars-reference.png || exit 1
netsim_publish cam4k --proto ndi --name "CAM 4K" --size 3840x2160 --fps 60/1 --fourcc UYVY --video bars.uyvy || exit 1
echo "CAM 4K publishes"
