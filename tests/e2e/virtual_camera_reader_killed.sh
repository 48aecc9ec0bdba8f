#!/bin/bash
# A reader of camera 1 (kavren-vcam read, its pictures decoded by ffmpeg as
# they come) while the program that feeds the camera is killed: within 0.7 s
# the reader gives the last picture at a quarter of its brightness, every
# 0.1 s; a new program feeding 1280x720 is picked up within 0.2 s of its
# first picture (at 25 fps: by its fifth); one feeding 1920x1080 is ignored
# (the reader stays dim). Each program runs virtual_camera_reader_killed/feed.js.
#   virtual_camera_reader_killed.sh <kavren> <kavren-vcam> <work folder>
set -u
kavren=${1:?program}
reader=${2:?kavren-vcam}
work=${3:?work folder}
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
FFMPEG=${FFMPEG:-ffmpeg}
rm -rf "$work"
mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run KVN_AUDIO_BACKEND=null
failures=0
fail() { echo "virtual_camera_reader_killed: $*" >&2; failures=$((failures + 1)); }
mono() { python3 -c 'import time; print("%.6f" % time.monotonic())'; }
lines() { grep -c . "$work/reader.json" 2>/dev/null || echo 0; }
# Waits until the reader has given `count` pictures of `kind` after line `from`.
await_kind() { # kind count from what
    local n
    for _ in $(seq 200); do
        n=$(tail -n +"$(($3 + 1))" "$work/reader.json" | grep -c "\"kind\":\"$1\"")
        [ "$n" -ge "$2" ] && return 0
        sleep 0.05
    done
    fail "no $2 $1 pictures $4"
    return 1
}
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# One program feeding camera 1 (its process id in $fed), once its script says so.
feed() { # name size colour
    local dir=$work/$1
    mkdir -p "$dir/data" "$dir/home"
    own_ports_settings "$here/settings.json" "$dir/data/settings.json"
    printf '{"size": "%s", "colour": "%s"}' "$2" "$3" >"$dir/take.json"
    (
        cd "$dir" || exit 1
        export HOME=$dir/home XDG_DATA_HOME=$dir/home/.local/share XDG_CONFIG_HOME=$dir/home/.config \
            XDG_CACHE_HOME=$dir/home/.cache
        exec "$kavren" --user-data "$dir/data" --eval "$here/virtual_camera_reader_killed/feed.js" --eval-wait 0 \
            >output.txt 2>errors.txt
    ) &
    fed=$!
    pids+=("$fed")
    for _ in $(seq 300); do
        grep -q '^\[log\] ' "$dir/output.txt" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^\[log\] feeding' "$dir/output.txt" && return 0
    fail "$1 did not feed: $(cat "$dir/output.txt" "$dir/errors.txt" | tail -5)"
    return 1
}

feed first 1280x720 "#FF0000" || exit 1
mkfifo "$work/pictures.fifo"
"$FFMPEG" -nostdin -v error -f rawvideo -pix_fmt bgr24 -s 1280x720 -i "$work/pictures.fifo" -vf "crop=2:2:640:360" \
    -f rawvideo -pix_fmt rgb24 "$work/centres.rgb" 2>"$work/decode.err" &
decoder=$!
"$reader" read 1 --raw "$work/pictures.fifo" --frames 100000 >"$work/reader.json" 2>"$work/reader.err" &
reading=$!
pids+=("$reading" "$decoder")
await_kind live 10 0 "from the first program" || exit 1

killed=$(mono)
kill -KILL "$fed"
wait "$fed" 2>/dev/null
before=$(lines)
await_kind dim 6 "$before" "after the first program was killed" || exit 1
[ -e "$work/run/kavren/Kavren Video 1/SharedMemory" ] && fail "the killed sender's buffer is still there"

feed second 1280x720 "#00FF00" || exit 1
await_kind live 10 "$before" "from the second program" || exit 1
kill -KILL "$fed"
wait "$fed" 2>/dev/null
second=$(lines)
await_kind dim 6 "$second" "after the second program was killed"

feed third 1920x1080 "#0000FF" || exit 1
third=$(lines)
for _ in $(seq 400); do
    "$reader" list | grep -q "Kavren Video 1: sender live, 1920x1080" && break
    sleep 0.05
done
"$reader" list | grep -q "Kavren Video 1: sender live, 1920x1080" || fail "the third program does not feed 1920x1080"
# The reader's pictures beside the 1920x1080 sender, which it must not take.
await_kind dim 6 "$third" "beside the 1920x1080 sender"
kill -KILL "$fed"
kill -TERM "$reading"
wait "$reading" 2>/dev/null
wait "$decoder" 2>/dev/null

python3 - "$work" "$killed" "$before" "$second" "$third" <<'PY' || fail "the reader's pictures (above)"
import json, sys
work, killed = sys.argv[1], float(sys.argv[2])
before, second, third = (int(v) for v in sys.argv[3:6])
lines = [json.loads(l) for l in open(work + "/reader.json") if l.strip()]
data = open(work + "/centres.rgb", "rb").read()
centres = [tuple(data[12 * i:12 * i + 3]) for i in range(len(data) // 12)]
def near(got, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(got, want))
faults = []
kinds = [l["kind"] for l in lines]
first_dim = next(i for i in range(len(lines)) if lines[i]["t"] > killed and kinds[i] == "dim")
after = lines[first_dim]["t"] - killed
if after > 0.7:
    faults.append("the first dim picture came %.3f s after the kill" % after)
dims = [i for i in range(first_dim, before + 6) if kinds[i] == "dim"]
for i in dims:
    if not near(centres[i], (63, 0, 0), 3):
        faults.append("dim picture %d is %s, not (63, 0, 0)" % (i, centres[i]))
for a, b in zip(dims, dims[1:]):
    if not 0.07 <= lines[b]["t"] - lines[a]["t"] <= 0.2:
        faults.append("dim picture %d came %.3f s after the one before" % (b, lines[b]["t"] - lines[a]["t"]))
picked = next(i for i in range(before, len(lines)) if kinds[i] == "live")
if lines[picked]["counter"] > 5:
    faults.append("the second program was picked up at its picture %d, not within 0.2 s" % lines[picked]["counter"])
if not near(centres[picked], (0, 255, 0), 12):
    faults.append("the second program's picture is %s, not green" % (centres[picked],))
ignored = range(third, len(lines))
if len(ignored) < 5 or any(kinds[i] != "dim" or not near(centres[i], (0, 63, 0), 3) for i in ignored):
    faults.append("while a 1920x1080 sender fed: %s" % [(kinds[i], centres[i]) for i in ignored][:8])
print("killed: dim after %.3f s, %d dim pictures; second picked up at its picture %d; %d dim beside 1920x1080" %
      (after, len(dims), lines[picked]["counter"], len(ignored)))
if faults:
    sys.exit("\n".join(faults[:10]))
PY
[ "$failures" = 0 ] && echo "killed sender ok"
exit $((failures > 0))
