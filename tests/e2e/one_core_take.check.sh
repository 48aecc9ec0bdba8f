#!/bin/bash
# Judges one_core_take.js's MP4 from outside: no gap over 60 ms between its
# pictures' packets, and video and sound within 40 ms of each other and of
# the take.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "one_core_take: $*" >&2; failures=$((failures + 1)); }
mapfile -t files < <(ls rec/*.mp4 2>/dev/null)
take=$(grep -o 'take-ms [0-9]* within-ms [0-9]*' output.txt | tail -1)
[ "${#files[@]}" = 1 ] && [ -n "$take" ] || { echo "one_core_take: ${#files[@]} recordings, take: $take" >&2; exit 1; }
file=${files[0]}
outer=$(echo "$take" | awk '{ print $2 / 1000 }')
inner=$(echo "$take" | awk '{ print $4 / 1000 }')
probe() { "$FFPROBE" -v error -select_streams "$2" -show_entries "$3" -of default=nw=1:nk=1 "$1"; }
video=$(probe "$file" v:0 stream=duration)
audio=$(probe "$file" a:0 stream=duration)
frames=$(probe "$file" v:0 stream=nb_frames)
gap=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$file" | sort -n |
    awk 'NR > 1 { d = $1 - last; if (d > most) most = d } { last = $1 } END { printf "%.3f\n", most }')
echo "$file: take $inner-$outer s, video $video s ($frames pictures), sound $audio s, longest gap $gap s"
awk -v g="$gap" 'BEGIN { exit !(g <= 0.061) }' || fail "a gap of $gap s between pictures"
awk -v v="$video" -v a="$audio" 'BEGIN { d = v - a; if (d < 0) d = -d; exit !(d <= 0.04) }' ||
    fail "video $video s and sound $audio s differ by more than 40 ms"
for track in "video $video" "sound $audio"; do
    set -- $track
    awk -v d="$2" -v lo="$inner" -v hi="$outer" 'BEGIN { exit !(d >= lo - 0.04 && d <= hi + 0.04) }' ||
        fail "$1 $2 s for a take of $inner-$outer s"
done
exit $((failures > 0))
