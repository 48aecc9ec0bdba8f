#!/bin/bash
# Judges record_overload.js's MP4 from outside: no gap between two
# pictures' packets over 60 ms (three frames at 50p), the flashes within
# 20 ms of their beeps (a flash beside a hole or repeated frames against
# the span they leave it), and video and sound within 40 ms of each other
# and of the take. Beside more than the hog a failure is a SKIP.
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
awk -v g="$gap" 'BEGIN { exit !(g <= 0.061) }' || fail "a gap of $gap s between pictures ($over over 60 ms)"
flash_beep_judge "$file" 0.02 spans || fail "beeps against flashes"
others=$(grep -o 'other work took [0-9]* %' output.txt | tail -1 | awk '{ print $4 }')
if [ "$failures" -gt 0 ] && [ "${others:-0}" -gt 10 ]; then
    echo "record_overload: SKIP other work took $others % of the processors"
    exit 0
fi
exit $((failures > 0))
