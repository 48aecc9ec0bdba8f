#!/bin/bash
# Judges record_overload.js's MP4 from outside: the file holds what its
# finished line says (its pictures, the frames in its gaps, those written
# again, as ffprobe and a decode count them; its clips change by less than
# a level from one of their frames to the next in the corners they fill, and
# a renderer that draws more than their 25 a second draws some twice, so new
# pictures may look alike), a gap of more than three
# frames lies only in a spell the outputs log told (the encoder more than a
# third of a second behind the programme), the flashes within 20 ms of
# their beeps (a flash beside a hole or repeated frames against the span
# they leave it), and video and sound within 40 ms of each other and of the
# take.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "record_overload: $*" >&2; failures=$((failures + 1)); }
take_file record_overload
take_lengths || fail "the take's length"
longest_gap
echo "longest gap between pictures $gap s, $over gaps over 60 ms"
grep -o 'last 10 s: .*' output.txt | tail -1
grep -o 'other work took [0-9]* %.*' output.txt | tail -1
counts_judge Recording "$file" still || fail "what the finished line says"
gaps_told Recording || fail "gaps of more than three frames"
flash_beep_judge "$file" 0.02 spans || fail "beeps against flashes"
exit $((failures > 0))
