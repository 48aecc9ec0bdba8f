#!/bin/bash
# Judges record_under_load.js's MP4 from outside: ffprobe's durations of
# video and sound within 40 ms of each other and of the take (which lies
# between the script's start's answer to its stop's call, and its start's
# call to its stop's answer), the file holding what its finished line says,
# no gap of more than three frames between its pictures but in a spell the
# outputs log told (the encoder more than a third of a second behind), the
# flashes within 40 ms of their beeps without drifting (a flash beside
# frames that repeat the one before, or a hole, is judged against the span
# they leave it), and the recording finished within 1 s of the stop.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/flash_beep.sh"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "record_under_load: $*" >&2; failures=$((failures + 1)); }
take_file record_under_load
finished=$(grep -o 'finished-ms [0-9]*' output.txt | tail -1 | awk '{ print $2 / 1000 }')
take_lengths || fail "the take's length"
longest_gap
echo "longest gap between pictures $gap s, finished $finished s after the stop"
grep -o 'first 10 s: .*' output.txt | tail -1
grep -o 'other work took [0-9]* %.*' output.txt | tail -1
awk -v f="$finished" 'BEGIN { exit !(f <= 1.0) }' || fail "finished $finished s after the stop"
counts_judge Recording "$file" still || fail "what the finished line says"
gaps_told Recording || fail "gaps of more than three frames"
flash_beep_judge "$file" 0.04 spans || fail "beeps against flashes"
exit $((failures > 0))
