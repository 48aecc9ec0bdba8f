#!/bin/bash
# Judges call_preset_live.js: in each pair of the input's snapshots taken
# 200 ms apart the decoded pixels differ (ffmpeg): the guest's picture moves.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
pixels() { "$FFMPEG" -nostdin -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum; }
for preset in paused nostate; do
    for n in 1 2; do
        first=$(pixels "$preset-$n-a.png")
        second=$(pixels "$preset-$n-b.png")
        if [ -z "$first" ] || [ "$first" = "$second" ]; then
            echo "call_preset_live: $preset $n: the same picture 200 ms apart" >&2
            failures=$((failures + 1))
        fi
    done
done
exit "$failures"
