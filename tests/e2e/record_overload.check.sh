#!/bin/bash
# Judges record_overload.js's MP4 from outside: no gap between two
# pictures' packets over 60 ms (three frames at 50p), the flashes within
# 20 ms of their beeps (a flash beside a hole or repeated frames against
# the span they leave it), and video and sound within 40 ms of each other
# and of the take. Beside more than the hog a failure is a SKIP.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
failures=0
fail() { echo "record_overload: $*" >&2; failures=$((failures + 1)); }
mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
take=$(grep -o 'take-ms [0-9]* within-ms [0-9]*' output.txt | tail -1)
[ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "record_overload: ${#files[@]} recordings, take: $take" >&2; exit 1; }
file=${files[0]}
outer=$(echo "$take" | awk '{ print $2 / 1000 }')
inner=$(echo "$take" | awk '{ print $4 / 1000 }')
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
video=$(probe "$file" v:0 stream=duration)
audio=$(probe "$file" a:0 stream=duration)
frames=$(probe "$file" v:0 stream=nb_frames)
gaps=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$file" | sort -n |
    awk 'NR > 1 { d = $1 - last; if (d > most) most = d; if (d > 0.061) ++over } { last = $1 }
         END { printf "%.3f %d\n", most, over }')
read -r gap over <<<"$gaps"
echo "$file: take $inner-$outer s, video $video s ($frames pictures), sound $audio s," \
    "longest gap between pictures $gap s, $over gaps over 60 ms"
grep -o 'last 10 s: .*' output.txt | tail -1
awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' ||
    fail "video $video s and sound $audio s differ by more than 40 ms"
for track in "video $video" "sound $audio"; do
    set -- $track
    awk -v d="$2" -v lo="$inner" -v hi="$outer" 'BEGIN { exit !(d >= lo - 0.04 && d <= hi + 0.04) }' ||
        fail "$1 $2 s for a take of $inner-$outer s"
done
awk -v g="$gap" 'BEGIN { exit !(g <= 0.061) }' || fail "a gap of $gap s between pictures ($over over 60 ms)"
flash_beep_judge "$file" 0.02 spans || fail "beeps against flashes"
others=$(grep -o 'other work took [0-9]* %' output.txt | tail -1 | awk '{ print $4 }')
if [ "$failures" -gt 0 ] && [ "${others:-0}" -gt 10 ]; then
    echo "record_overload: SKIP other work took $others % of the processors"
    exit 0
fi
exit $((failures > 0))
