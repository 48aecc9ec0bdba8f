#!/bin/bash
# Judges replay_input.js's pictures from outside. Timecodes are read with
# tesseract from the burnt-in box of the fixture (frames at 25 fps):
# - moment.png (the Replay input after "ReplaySetTimecode") shows the
#   timecode of the recorded packet it was asked for (within one frame), and
#   the fixture's pattern of that frame at sampled pixels (ffmpeg; one of
#   nine may lie on an edge of the moving line);
# - live.png (live pass-through) shows the camera input's picture
#   (camera.png), which is well past the newest recorded packet.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "replay_input: $*" >&2; failures=$((failures + 1)); }

# The frame number of a picture's burnt-in timecode, read from its black
# box (margins added, twice the size); empty when not read as HH:MM:SS:FF.
# The box is 237x30 at 20,20 and the digits touch its top and bottom: a
# crop one pixel past its right edge takes in a column of the bright
# pattern beside it, which reads as a trailing "1".
timecode() {
    local grab
    grab=$(mktemp --suffix=.png)
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "crop=237:30:20:20,pad=iw+24:ih+24:12:12:black,scale=iw*2:ih*2:flags=lanczos" \
        -frames:v 1 "$grab"
    local read_text
    read_text=$(OMP_THREAD_LIMIT=1 tesseract "$grab" - --psm 7 -c tessedit_char_whitelist=0123456789: 2>/dev/null)
    rm -f "$grab"
    [[ $read_text =~ ^([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{2})$ ]] ||
        { echo "read \"$read_text\" from $1" >&2; return; }
    echo $(((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}) * 25 + 10#${BASH_REMATCH[4]}))
}
# A recorded packet of cam1.mjpg (offset, length) as a PNG, its 4:2:0 read
# as limited range, as the recorder writes it.
packet() {
    dd if=session/cam1.mjpg of="$3.jpg" bs=1M iflag=skip_bytes,count_bytes skip="$1" count="$2" status=none
    "$FFMPEG" -nostdin -v error -y -i "$3.jpg" -vf "scale=in_range=limited:out_range=full,format=rgb24" "$3"
}
# Frames apart on the fixture's 6 s loop.
apart() { local d=$((($1 - $2 + 150) % 150)); echo $((d > 75 ? 150 - d : d)); }

read -r _ offset length < <(grep -o 'replay-moment [0-9]* [0-9]*' output.txt | tail -n 1)
if [ -z "${length:-}" ]; then
    fail "no replay-moment line"
else
    packet "$offset" "$length" recorded.png
    shown=$(timecode moment.png) wanted=$(timecode recorded.png)
    echo "moment: the Replay input shows frame ${shown:-?}, the recorded packet is frame ${wanted:-?}"
    if [ -z "$shown" ] || [ -z "$wanted" ] || [ "$(apart "$shown" "$wanted")" -gt 1 ]; then
        fail "the moment shows frame ${shown:-?}, recorded ${wanted:-?}"
    else
        # The fixture's own frame beside the shown picture, at points on its colour bars.
        "$FFMPEG" -nostdin -v error -y -i timecode.mkv -vf "select=eq(n\,$shown)" -frames:v 1 fixture.png
        python3 - moment.png fixture.png <<'PY' || fail "the moment's pattern differs from the fixture's frame"
import subprocess, sys
def rgb(png):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          capture_output=True, check=True).stdout
shown, fixture = rgb(sys.argv[1]), rgb(sys.argv[2])
points = [(40, 120), (40, 300), (120, 330), (250, 330), (330, 340), (600, 120), (600, 300), (500, 60), (80, 200)]
bad = []
for x, y in points:
    i = (y * 640 + x) * 3
    a, b = shown[i:i + 3], fixture[i:i + 3]
    if max(abs(p - q) for p, q in zip(a, b)) > 32:
        bad.append(((x, y), tuple(a), tuple(b)))
print("pattern: %d of %d points match" % (len(points) - len(bad), len(points)))
for entry in bad:
    print("  at %s shown %s, fixture %s" % entry)
# The pattern's moving line may cross one point's compression edge.
sys.exit(1 if len(bad) > 1 else 0)
PY
    fi
fi

read -r _ offset length < <(grep -o 'replay-newest [0-9]* [0-9]*' output.txt | tail -n 1)
if [ -z "${length:-}" ]; then
    fail "no replay-newest line"
else
    packet "$offset" "$length" newest.png
    live=$(timecode live.png) camera=$(timecode camera.png) newest=$(timecode newest.png)
    echo "live: the Replay input shows frame ${live:-?}, the camera input ${camera:-?}, the newest recording ${newest:-?}"
    if [ -z "$live" ] || [ -z "$camera" ] || [ "$(apart "$live" "$camera")" -gt 1 ]; then
        fail "live shows frame ${live:-?}, the camera input ${camera:-?}"
    elif [ -z "$newest" ] || [ "$(apart "$live" "$newest")" -lt 10 ]; then
        fail "live shows frame $live, too close to the newest recorded frame ${newest:-?}"
    fi
fi
[ "$failures" = 0 ] && echo "replay input ok"
exit $((failures > 0))
