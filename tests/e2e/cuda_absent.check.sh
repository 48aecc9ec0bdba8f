#!/bin/bash
# Judges cuda_absent.js after the run: without a driver, kavren.log holds
# no CUDA line at all, and the recording shows the bars.
set -u
cd "${WORK:-.}"
judge="python3 $(dirname "$0")/cuda_fake/judge.py"
failed=0
$judge bars rec/nvenc.mp4 || failed=1
$judge warnings data/logs/kavren.log 0 || failed=1
exit $failed
