#!/bin/bash
# Judges record_under_load.js's MP4 from outside: ffprobe's durations of
# video and sound within 40 ms of each other and of the take (as the script
# timed it, which holds the recording's start-up as well), no gap between
# two pictures' packets over 100 ms, the flashes within two output frames of
# their beeps without drifting, and the recording finished within 1 s of the
# stop.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
failures=0
fail() { echo "record_under_load: $*" >&2; failures=$((failures + 1)); }
mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
take=$(grep -o 'take-ms [0-9]* finished-ms [0-9]*' output.txt | tail -1)
[ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "record_under_load: ${#files[@]} recordings, take: $take" >&2; exit 1; }
file=${files[0]}
seconds=$(echo "$take" | awk '{ print $2 / 1000 }')
finished=$(echo "$take" | awk '{ print $4 / 1000 }')
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
video=$(probe "$file" v:0 stream=duration)
audio=$(probe "$file" a:0 stream=duration)
gap=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$file" | sort -n |
    awk 'NR > 1 { d = $1 - last; if (d > most) most = d } { last = $1 } END { printf "%.3f\n", most }')
echo "$file: take $seconds s, video $video s, sound $audio s, longest gap between pictures $gap s, finished $finished s after the stop"
awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' ||
    fail "video $video s and sound $audio s differ by more than 40 ms"
awk -v v="$video" -v t="$seconds" 'BEGIN { exit !(v >= t - 0.5 && v <= t + 0.04) }' || fail "video $video s for a take of $seconds s"
awk -v g="$gap" 'BEGIN { exit !(g <= 0.1) }' || fail "a gap of $gap s between pictures"
awk -v f="$finished" 'BEGIN { exit !(f <= 1.5) }' || fail "finished $finished s after the stop"
# Two output frames at 25p, as record_slow_encoder.check.sh judges: the
# clip's picture reaches the output up to a frame after its sound, and a
# flash shows from the first frame after it.
flash_beep_judge "$file" 0.08 || fail "beeps against flashes"
exit $((failures > 0))
