#!/bin/bash
# Judges replay_record.js's session folder from outside: both cameras'
# Motion JPEG files count (ffprobe) one picture per index record, about one
# per frame at 25 fps over the recorded time, at the session size; every
# index record increases in time and lies inside its data file; the master
# and camera sound carry the clip's 1 kHz tone at its level (astats, 1 dB).
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "replay_record: $*" >&2; failures=$((failures + 1)); }

for n in 1 2; do
    data=session/cam$n.mjpg index=session/cam$n.idx
    [ -s "$data" ] && [ -s "$index" ] || { fail "cam$n: no $data or $index"; continue; }
    # Records, their time span without the gap of the rebuild, and their bounds.
    facts=$(python3 - "$data" "$index" <<'PY'
import os, struct, sys
data, index = sys.argv[1], sys.argv[2]
size = os.path.getsize(data)
raw = open(index, "rb").read()
records = [struct.unpack_from("<dqII", raw, i) for i in range(0, len(raw) - len(raw) % 24, 24)]
bad = sum(1 for t, o, n, r in records if o < 0 or o + n > size or r != 0)
order = sum(1 for a, b in zip(records, records[1:]) if not b[0] > a[0])
span = sum(b[0] - a[0] for a, b in zip(records, records[1:]) if b[0] - a[0] <= 200) / 1000 + 0.04
print(len(records), bad, order, "%.3f" % span, len(raw) % 24)
PY
)
    read -r records bad order span torn <<<"$facts"
    [ "$bad" = 0 ] || fail "cam$n: $bad index records outside the data or with a reserved field"
    [ "$order" = 0 ] || fail "cam$n: $order index records not later than the one before"
    [ "$torn" = 0 ] || fail "cam$n: a torn index record"
    frames=$("$FFPROBE" -v error -f mjpeg -count_frames -select_streams v:0 \
        -show_entries stream=nb_read_frames,width,height -of csv=p=0 "$data")
    IFS=, read -r width height counted <<<"$frames"
    echo "cam$n: $records records over $span s, ffprobe counts $counted frames of ${width}x$height"
    [ "$width" = 640 ] && [ "$height" = 360 ] || fail "cam$n: pictures of ${width}x$height, not 640x360"
    [ "$counted" = "$records" ] || fail "cam$n: $counted pictures for $records index records"
    awk -v n="$records" -v s="$span" 'BEGIN { e = 25 * s; d = n - e; if (d < 0) d = -d; exit !(d <= 0.1 * e) }' ||
        fail "cam$n: $records pictures, 25 fps x $span s expected within 10 %"
done

# The tone's RMS level in the source and in the recordings, over a stretch
# inside the recording.
level() {
    "$FFMPEG" -nostdin -v info "$@" -af astats=measure_overall=RMS_level:measure_perchannel=none -f null - 2>&1 |
        awk '/RMS level dB/ { v = $NF } END { print v }'
}
source=$(level -ss 1 -t 2 -i timecode.mkv -vn)
for pcm in session/master.pcm session/cam1.pcm session/cam2.pcm; do
    [ -s "$pcm" ] || { fail "no $pcm"; continue; }
    got=$(level -f s16le -ar 48000 -ac 2 -ss 1 -t 2 -i "$pcm")
    echo "$pcm: RMS $got dB, source $source dB"
    awk -v a="$got" -v b="$source" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= 1.0) }' ||
        fail "$pcm: RMS $got dB, the clip's tone is $source dB"
done
[ -s session/master.aidx ] || fail "no master.aidx"
[ "$failures" = 0 ] && echo "replay recording ok"
exit $((failures > 0))
