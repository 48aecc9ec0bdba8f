#!/bin/bash
# Judges cuda_fake.js after the run: the recording shows the bars; the
# stand-in driver filled capture surfaces (two array copies a frame) and the
# encoder downloaded them (two device-to-host copies a picture), every
# buffer and registration released at the end; kavren.log holds no CUDA
# warning.
set -u
cd "${WORK:-.}"
judge="python3 $(dirname "$0")/cuda_fake/judge.py"
failed=0
$judge bars rec/nvenc.mp4 || failed=1
$judge counts fake_cuda.log "copy array->device>=100" "copy device->host>=100" "live allocations==0" \
    "live resources==0" || failed=1
$judge warnings data/logs/kavren.log 0 || failed=1
exit $failed
