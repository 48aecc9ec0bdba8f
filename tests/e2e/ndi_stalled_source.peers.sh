#!/bin/bash
# For ndi_stalled_source.js: one stand-in NDI source "STALLED" (green,
# 320x180 at 25 fps, pictures ffmpeg made) that reads nothing its receiver
# sends after the greeting until the file WORK/resume exists: a camera whose
# connection stopped taking data.
#   ndi_stalled_source.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
rm -f resume
"$ffmpeg" -nostdin -v error -y -f lavfi -i "color=c=0x00FF00:size=320x180" -frames:v 1 \
    -vf "scale=out_color_matrix=bt601:out_range=tv,format=uyvy422" -f rawvideo s.uyvy || exit 1
netsim_publish s --proto ndi --name STALLED --size 320x180 --fps 25/1 --fourcc UYVY --video s.uyvy \
    --stall-until "$PWD/resume"
