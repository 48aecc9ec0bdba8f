#!/bin/bash
# Judges loudness.js after the run: the synchronous self-test's report, the
# dump line, and the master WAV measured by ffmpeg's ebur128 filter against
# the integrated loudness the route gave.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "loudness: $*" >&2; failures=$((failures + 1)); }

lines=$(grep -a -c '^\[loudness-selftest\] \(PASS\|FAIL\)  ' output.txt)
[ "$lines" = 23 ] || fail "want 23 self-test case lines, found $lines"
grep -a -q '^\[loudness-selftest\] 23/23 passed$' output.txt || fail "no '23/23 passed' line"
grep -a -q '^\[loudness\] {' output.txt || fail "no [loudness] status line"

route=$(grep -a -o 'loudness-integrated -\?[0-9.]*' output.txt | head -1 | awk '{print $2}')
wavs=(take/*.wav)
if [ -z "$route" ] || [ ! -f "${wavs[0]}" ]; then
    fail "no route value ($route) or no master WAV"
else
    ffmpeg_value=$("$FFMPEG" -nostdin -hide_banner -i "${wavs[0]}" -af ebur128 -f null - 2>&1 |
        awk '/Integrated loudness:/ {getline; print $2}' | tail -1)
    python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if abs(a - b) <= 0.3 else 1)" \
        "$route" "$ffmpeg_value" || fail "the route's integrated $route against ffmpeg's $ffmpeg_value"
fi
[ "$failures" -eq 0 ]
