#!/bin/bash
# stream_refused.js's as-run log, as printed and as written to the day's
# file: Stream 2, which never connected, never started streaming; Stream 1
# did, once, when it connected.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "stream_refused: $*"; failures=$((failures + 1)); }
printed=$(grep -a '^\[asrun\] ' output.txt)
daily=$(cat data/asrun/asrun-*.csv 2>/dev/null)
[ -n "$daily" ] || fail "no daily as-run file"
for log in printed daily; do
    text=${!log}
    grep -q "Streaming Started.*Destination 2" <<<"$text" && fail "the $log as-run log: Stream 2 started: $(grep "Destination 2" <<<"$text")"
    [ "$(grep -c "Streaming Started.*Destination 1" <<<"$text")" = 1 ] ||
        fail "the $log as-run log: Stream 1 did not start once: $(grep "Streaming" <<<"$text")"
done
grep "Streaming" <<<"$printed"
exit $((failures > 0))
