#!/bin/bash
# Judges record_two_counts.js's two MP4 files from outside: each holds what
# its own finished line says (ffprobe's pictures and gaps, the pictures
# written again as a decode tells them).
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
failures=0
counts_judge Recording rec/one.mp4 || failures=$((failures + 1))
counts_judge "Recording 2" rec/two.mp4 || failures=$((failures + 1))
exit $((failures > 0))
