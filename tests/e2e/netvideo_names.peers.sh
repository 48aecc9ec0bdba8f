#!/bin/bash
# For netvideo_names.js: a stand-in NDI source and a stand-in OMT source
# (netvideo_peers.sh) whose names are not UTF-8: "CAM <E2 82> 1" and
# "OMT <E2 82> 2", a 3-byte sequence cut after its second byte (one
# ill-formed part: one U+FFFD), each 320x180 green at 25 fps.
#   netvideo_names.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
"$ffmpeg" -nostdin -v error -y -f lavfi -i "color=c=0x00FF00:size=320x180" -frames:v 1 \
    -vf "scale=out_color_matrix=bt601:out_range=tv,format=uyvy422" -f rawvideo green.uyvy || exit 1
netsim_publish ndi --proto ndi --name $'CAM \xe2\x82 1' --size 320x180 --fps 25/1 --fourcc UYVY \
    --video green.uyvy || exit 1
netsim_publish omt --proto omt --name $'OMT \xe2\x82 2' --size 320x180 --fps 25/1 --fourcc UYVY \
    --video green.uyvy || exit 1
echo "two sources publish"
