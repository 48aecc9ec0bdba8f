#!/bin/bash
# Judges record_busy_stop.js's MP4 from outside: video and sound within a
# frame (40 ms) of each other and of the take (between the start's answer
# and the stop's call, and the start's call and the stop's answer), the
# recording finished within 1 s of the stop's answer, the file holding what
# its finished line says, and a gap of more than three frames only in a
# spell the outputs log told.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "record_busy_stop: $*" >&2; failures=$((failures + 1)); }
take_file record_busy_stop
take_lengths || fail "the take's length"
finished=$(grep -o 'finished-ms [0-9]*' output.txt | tail -1 | awk '{ print $2 / 1000 }')
echo "finished $finished s after the stop"
grep -o 'other work took [0-9]* %.*' output.txt | tail -1
awk -v f="$finished" 'BEGIN { exit !(f <= 1.0) }' || fail "finished $finished s after the stop"
counts_judge Recording "$file" still || fail "what the finished line says"
gaps_told Recording || fail "gaps of more than three frames"
exit $((failures > 0))
