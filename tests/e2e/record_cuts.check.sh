#!/bin/bash
# Judges record_cuts.js's MP4 from outside (busy_take_judge): it holds what
# its finished line says, no gap of more than three frames between its
# pictures but in a spell the outputs log told, video and sound within 40 ms
# of each other and of the take, and the recording finished within 1 s of
# the stop's answer.
set -eu
cd "${WORK:-.}"
. "$(dirname "${BASH_SOURCE[0]}")/take_judge.sh"
echo "$(grep -o '[0-9]* cuts made' output.txt | tail -1)"
busy_take_judge record_cuts
