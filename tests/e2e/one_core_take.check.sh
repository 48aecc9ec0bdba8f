#!/bin/bash
# Judges one_core_take.js's MP4 from outside: no gap of more than three
# frames (60 ms) between its pictures' packets but in a spell the outputs
# log told (the encoder more than a third of a second behind), the file
# holding what its finished line says, and video and sound within 40 ms of
# each other and of the take.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "one_core_take: $*" >&2; failures=$((failures + 1)); }
take_file one_core_take
take_lengths || fail "the take's length"
longest_gap
echo "longest gap between pictures $gap s"
grep -o 'other work took [0-9]* %.*' output.txt | tail -1
counts_judge Recording "$file" still || fail "what the finished line says"
gaps_told Recording || fail "gaps of more than three frames"
exit $((failures > 0))
