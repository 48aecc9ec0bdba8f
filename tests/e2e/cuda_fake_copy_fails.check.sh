#!/bin/bash
# Judges cuda_fake_copy_fails.js after the run: the fill warning once in
# kavren.log and nothing else about CUDA; no picture left the stand-in
# driver; the recording shows the bars all the same.
set -u
cd "${WORK:-.}"
judge="python3 $(dirname "$0")/cuda_fake/judge.py"
failed=0
$judge bars rec/nvenc.mp4 || failed=1
$judge warnings data/logs/kavren.log 1 || failed=1
$judge counts fake_cuda.log "cuMemcpy2D_v2>=1" "copy device->host==0" "live allocations==0" || failed=1
exit $failed
