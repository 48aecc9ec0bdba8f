#!/bin/bash
# The four clips of record_cuts.js, every one a moving 1920x1080 clip at
# 25 fps (each picture unlike the one before it). Then the hog may start.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/take_media.sh"
overlay_clips 1920x1080 0 90 180 270
: >load-start
