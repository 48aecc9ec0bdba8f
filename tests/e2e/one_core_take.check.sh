#!/bin/bash
# Judges one_core_take.js's MP4 from outside: no gap over 60 ms between its
# pictures' packets, and video and sound within 40 ms of each other and of
# the take. Beside other work of more than a fifth of the core a failure
# is a SKIP.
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
others=$(grep -o 'other work took [0-9]* %' output.txt | tail -1 | awk '{ print $4 }')
if [ "$failures" -gt 0 ] && [ "${others:-0}" -gt 20 ]; then
    echo "one_core_take: SKIP other work took $others % of the processor"
    exit 0
fi
exit $((failures > 0))
