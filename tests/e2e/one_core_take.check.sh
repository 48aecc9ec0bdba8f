#!/bin/bash
# Judges one_core_take.js's MP4 from outside: no gap over 60 ms between its
# pictures' packets, and video and sound within 40 ms of each other and of
# the take.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
fail() { echo "one_core_take: $*" >&2; failures=$((failures + 1)); }
take_file one_core_take
take_lengths || fail "the take's length"
longest_gap
echo "longest gap between pictures $gap s"
awk -v g="$gap" 'BEGIN { exit !(g <= 0.061) }' || fail "a gap of $gap s between pictures"
exit $((failures > 0))
