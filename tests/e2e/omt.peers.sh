#!/bin/bash
# For omt.js: four stand-in OMT sources (netvideo_peers.sh), each 25 fps:
#   "OMT CAM"   320x180 BGRA with the alpha and premultiplied flags: its
#               left half opaque red, its right half transparent
#   "OMT UYVA"  320x180 UYVA: the left half opaque green, the right half
#               transparent (alpha 0)
#   "OMT 720"   1280x720 UYVY colour bars made with the BT.709 matrix, sent
#               without a colour space (0); bars720-reference.png is the
#               bars as ffmpeg decodes them with that matrix
#   "OMT MONO"  320x180 black UYVY with a 1 kHz tone, mono at 44.1 kHz (FPA1)
#   omt.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/netvideo_peers.sh"
if [ "${1:-}" = stop ]; then
    netsim_stop_all
    exit 0
fi
ffmpeg=${FFMPEG:-ffmpeg}
python3 - <<'PY' || exit 1
w, h = 320, 180
with open("cam.bgra", "wb") as f:
    row = bytes([0, 0, 255, 255]) * (w // 2) + bytes(4 * (w // 2))
    f.write(row * h)
PY
"$ffmpeg" -nostdin -v error -y -f lavfi -i "color=c=0x00FF00:size=320x180" -frames:v 1 \
    -vf "scale=out_color_matrix=bt601:out_range=tv,format=uyvy422" -f rawvideo green.uyvy || exit 1
python3 - <<'PY' || exit 1
w, h = 320, 180
alpha = (bytes([255]) * (w // 2) + bytes(w // 2)) * h
with open("green.uyvy", "rb") as f, open("green.uyva", "wb") as out:
    out.write(f.read() + alpha)
PY
"$ffmpeg" -nostdin -v error -y -f lavfi -i smptehdbars=size=1280x720 -frames:v 1 \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=uyvy422" -f rawvideo bars720.uyvy || exit 1
"$ffmpeg" -nostdin -v error -y -f rawvideo -pix_fmt uyvy422 -s 1280x720 -i bars720.uyvy \
    -vf "scale=in_color_matrix=bt709:in_range=tv,format=rgb24" -frames:v 1 bars720-reference.png || exit 1
"$ffmpeg" -nostdin -v error -y -f lavfi -i "sine=frequency=1000:sample_rate=44100:duration=1" -af volume=0.5 \
    -f f32le -ac 1 tone1.f32 || exit 1

netsim_publish cam --proto omt --name "OMT CAM" --size 320x180 --fps 25/1 --fourcc BGRA --frame-flags 6 \
    --video cam.bgra || exit 1
netsim_publish uyva --proto omt --name "OMT UYVA" --size 320x180 --fps 25/1 --fourcc UYVA --frame-flags 2 \
    --video green.uyva || exit 1
netsim_publish 720 --proto omt --name "OMT 720" --size 1280x720 --fps 25/1 --fourcc UYVY --colour-space 0 \
    --video bars720.uyvy || exit 1
netsim_publish mono --proto omt --name "OMT MONO" --size 320x180 --fps 25/1 --fourcc UYVY \
    --audio tone1.f32 --rate 44100 --channels 1 || exit 1
