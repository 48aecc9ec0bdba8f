#!/bin/bash
# The bridge of camera 1 to its v4l2loopback device, where this machine has
# one labelled "Kavren Video 1" (it needs the v4l2loopback kernel module,
# which containers cannot load: without the device this says SKIP). A
# sender of the camera's own interface (python3, ctypes) feeds 1280x720 red
# at 30 fps; `kavren-vcam bridge 1` writes it to the device; ffmpeg reads
# one picture from the device and decodes red; v4l2-ctl shows 1280x720 at
# the camera's frame interval (333333 x 100 ns).
#   virtual_camera_bridge.sh <kavren-vcam> <camera library folder> <work folder>
set -u
reader=${1:?kavren-vcam}
libraries=${2:?the folder of libkavren-vcam1.so}
work=${3:?work folder}
FFMPEG=${FFMPEG:-ffmpeg}
device=$("$reader" list | sed -n 's/^Kavren Video 1: .*; device \(.*\)$/\1/p')
if [ -z "$device" ]; then
    echo "SKIP no v4l2loopback device labelled \"Kavren Video 1\" (modprobe v4l2loopback card_label=\"Kavren Video 1\")"
    exit 0
fi
rm -rf "$work"
mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
pids=()
trap 'for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done' EXIT
python3 - "$libraries/libkavren-vcam1.so" <<'PY' &
import ctypes, sys, time
lib = ctypes.CDLL(sys.argv[1])
lib.scCreateCamera.restype = ctypes.c_void_p
lib.scCreateCamera.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_float]
lib.scSendFrame.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
camera = lib.scCreateCamera(1280, 720, 30.0)
red = bytes([0, 0, 255]) * (1280 * 720)
while camera:
    lib.scSendFrame(camera, red)
PY
pids+=($!)
for _ in $(seq 100); do
    "$reader" list | grep -q "Kavren Video 1: sender live, 1280x720" && break
    sleep 0.05
done
"$reader" bridge 1 >"$work/bridge.json" 2>"$work/bridge.err" &
pids+=($!)
sleep 1
failures=0
fail() { echo "virtual_camera_bridge: $*" >&2; failures=$((failures + 1)); }
"$FFMPEG" -nostdin -v error -f v4l2 -i "$device" -frames:v 1 -vf "crop=2:2:640:360" -f rawvideo -pix_fmt rgb24 \
    "$work/centre.rgb" || fail "ffmpeg reads nothing from $device: $(cat "$work/bridge.err")"
centre=$(od -An -tu1 -N3 "$work/centre.rgb" | xargs)
awk -v c="$centre" 'BEGIN { split(c, v, " "); exit !(v[1] > 230 && v[2] < 25 && v[3] < 25) }' ||
    fail "$device shows '$centre', not red"
settings=$(v4l2-ctl -d "$device" --all 2>&1)
grep -q "Width/Height *: 1280/720" <<<"$settings" || fail "$device is not 1280x720: $settings"
grep -q "10000000/333333" <<<"$settings" || fail "$device does not run at 333333 x 100 ns: $settings"
[ "$failures" = 0 ] && echo "bridge ok"
exit $((failures > 0))
