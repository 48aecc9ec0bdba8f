#!/bin/bash
# Judges record_busy_stop.js's MP4 from outside (busy_take_judge): video and
# sound within 40 ms of each other and of the take (between the start's
# answer and the stop's call, and the start's call and the stop's answer),
# the recording finished within 1 s of the stop's answer, the file holding
# what its finished line says (its clips may stand still while their
# decoders wait: new pictures may look alike), and a gap of more than three
# frames only in a spell the outputs log told.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
busy_take_judge record_busy_stop still
