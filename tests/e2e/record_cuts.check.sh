#!/bin/bash
# Judges record_cuts.js's MP4 from outside: it holds what its finished line
# says, no gap of more than three frames between its pictures but in a spell
# the outputs log told, video and sound within 40 ms of each other and of
# the take, and the recording finished within 1 s of the stop's answer.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "record_cuts: $*" >&2; failures=$((failures + 1)); }
take_file record_cuts
take_lengths || fail "the take's length"
finished=$(grep -o 'finished-ms [0-9]*' output.txt | tail -1 | awk '{ print $2 / 1000 }')
echo "finished $finished s after the stop; $(grep -o '[0-9]* cuts made' output.txt | tail -1)"
grep -o 'other work took [0-9]* %.*' output.txt | tail -1
awk -v f="$finished" 'BEGIN { exit !(f <= 1.0) }' || fail "finished $finished s after the stop"
counts_judge Recording || fail "what the finished line says"
gaps_told Recording || fail "gaps of more than three frames"
exit $((failures > 0))
