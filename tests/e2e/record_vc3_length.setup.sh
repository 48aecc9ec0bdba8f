#!/bin/bash
# The clip of record_vc3_length.js (the flash-and-beep clip, longer than
# the take), then the hog.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
flash_beep_clip 1280x720 20
: >load-start
