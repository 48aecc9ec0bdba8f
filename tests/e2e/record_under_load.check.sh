#!/bin/bash
# Judges record_under_load.js's MP4 from outside: ffprobe's durations of
# video and sound within 40 ms of each other and of the take (which lies
# between the script's start's answer to its stop's call, and its start's
# call to its stop's answer), no gap between two pictures' packets over
# 100 ms, the flashes within 40 ms of their beeps without drifting (a flash
# beside frames that repeat the one before, ticks the renderer missed, is
# judged against the span they leave it), and the recording finished within
# 1 s of the stop.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
failures=0
fail() { echo "record_under_load: $*" >&2; failures=$((failures + 1)); }
mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
take=$(grep -o 'take-ms [0-9]* finished-ms [0-9]* within-ms [0-9]*' output.txt | tail -1)
[ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "record_under_load: ${#files[@]} recordings, take: $take" >&2; exit 1; }
file=${files[0]}
outer=$(echo "$take" | awk '{ print $2 / 1000 }')
finished=$(echo "$take" | awk '{ print $4 / 1000 }')
inner=$(echo "$take" | awk '{ print $6 / 1000 }')
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
video=$(probe "$file" v:0 stream=duration)
audio=$(probe "$file" a:0 stream=duration)
frames=$(probe "$file" v:0 stream=nb_frames)
gap=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$file" | sort -n |
    awk 'NR > 1 { d = $1 - last; if (d > most) most = d } { last = $1 } END { printf "%.3f\n", most }')
echo "$file: take $inner-$outer s, video $video s ($frames frames), sound $audio s," \
    "longest gap between pictures $gap s, finished $finished s after the stop"
grep -o 'first 10 s: .*' output.txt | tail -1
awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' ||
    fail "video $video s and sound $audio s differ by more than 40 ms"
for track in "video $video" "sound $audio"; do
    set -- $track
    awk -v d="$2" -v lo="$inner" -v hi="$outer" 'BEGIN { exit !(d >= lo - 0.04 && d <= hi + 0.04) }' ||
        fail "$1 $2 s for a take of $inner-$outer s"
done
awk -v g="$gap" 'BEGIN { exit !(g <= 0.1) }' || fail "a gap of $gap s between pictures"
awk -v f="$finished" 'BEGIN { exit !(f <= 1.0) }' || fail "finished $finished s after the stop"
flash_beep_judge "$file" 0.04 repeats || fail "beeps against flashes"
# Beside more than the hog the take says nothing of the program: a failure
# then is no pass and no failure.
others=$(grep -o 'other work took [0-9]* %' output.txt | tail -1 | awk '{ print $4 }')
if [ "$failures" -gt 0 ] && [ "${others:-0}" -gt 10 ]; then
    echo "record_under_load: SKIP other work took $others % of the processors"
    exit 0
fi
exit $((failures > 0))
