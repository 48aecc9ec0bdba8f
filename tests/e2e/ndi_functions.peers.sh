#!/bin/bash
# For ndi_functions.js: three stand-in NDI sources announced in reverse
# order of their sorted names, "CAM C" (blue), "cam b" (green) and "Cam A"
# (red), each 320x180 at 25 fps in pictures ffmpeg made; and a VISCA camera
# on 127.0.0.1:52381 (the address of every stand-in source), a python3
# listener that writes each datagram it gets as hex to visca.log.
#   ndi_functions.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    [ -f peers/visca.pid ] && kill "$(cat peers/visca.pid)" 2>/dev/null
    rm -f peers/visca.pid
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
mkdir -p peers
for pair in "c 0x0000FF CAM C" "b 0x00FF00 cam b" "a 0xFF0000 Cam A"; do
    read -r id colour name <<<"$pair"
    "$ffmpeg" -nostdin -v error -y -f lavfi -i "color=c=$colour:size=320x180" -frames:v 1 \
        -vf "scale=out_color_matrix=bt601:out_range=tv,format=uyvy422" -f rawvideo "$id.uyvy" || exit 1
    netsim_publish "$id" --proto ndi --name "$name" --size 320x180 --fps 25/1 --fourcc UYVY \
        --video "$id.uyvy" || exit 1
done
python3 -u -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 52381))
print("listening", flush=True)
with open("visca.log", "a") as log:
    while True:
        data, _ = s.recvfrom(2048)
        log.write(data.hex() + "\n")
        log.flush()
' >peers/visca.out 2>&1 &
echo $! >peers/visca.pid
for _ in $(seq 100); do
    grep -q listening peers/visca.out 2>/dev/null && exit 0
    sleep 0.05
done
echo "the VISCA listener did not start: $(cat peers/visca.out)" >&2
exit 1
