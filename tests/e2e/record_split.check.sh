#!/bin/bash
# Judges record_split.js: the second file begins with a key frame, and the
# two files together hold at least the time that was recorded (the second
# started before the first ended), less the start-up of the first encoder.
set -eu
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "record_split: $*" >&2; failures=$((failures + 1)); }
first_flags=$("$FFPROBE" -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 "rec/part 2.mp4" | head -1)
case "$first_flags" in K*) ;; *) fail "the second file starts with flags '$first_flags'" ;; esac
d1=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=duration -of default=nw=1:nk=1 rec/part.mp4)
d2=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=duration -of default=nw=1:nk=1 "rec/part 2.mp4")
recorded=$(sed -n 's/.*recorded-seconds \([0-9.]*\).*/\1/p' output.txt | tail -1)
# The first picture of a session arrives up to half a second after its start.
awk -v a="$d1" -v b="$d2" -v r="$recorded" 'BEGIN {
    printf "files %.3f + %.3f s, recorded %.3f s\n", a, b, r
    exit !(a > 1 && b > 0.3 && a + b >= r - 0.6) }' >&2 || fail "time lost between the files"
exit $((failures > 0))
