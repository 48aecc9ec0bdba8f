#!/bin/bash
# The pipe is still the pipe the set-up made: nothing was put in its place.
set -eu
cd "${WORK:-.}"
[ -p "rec/recording log.txt" ] || { echo "recording_log_pipe: the pipe was replaced" >&2; exit 1; }
