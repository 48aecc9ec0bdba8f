#!/bin/bash
# Judges remove_on_air.js from its output: each ✕ asked the question that
# names where its input was on air, twice (No, then Yes).
set -u
cd "${WORK:-.}"
failures=0
for question in "Green is on air (Output). Close Green?" \
                "Lower Third is on air (Overlay 1). Close Lower Third?" \
                "Ada is on air (Output): closing it ends the call. Close Ada?"; do
    asked=$(grep -cxF "[modal] Kavren | $question | &Yes, &No" output.txt)
    if [ "$asked" != 2 ]; then
        echo "remove_on_air: \"$question\" asked $asked times, not 2" >&2
        failures=$((failures + 1))
    fi
done
if grep -q '^\[modal\] none' output.txt; then
    echo "remove_on_air: an answer found no question" >&2
    failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "remove_on_air: every close of an on-air input asked first"
[ "$failures" = 0 ]
