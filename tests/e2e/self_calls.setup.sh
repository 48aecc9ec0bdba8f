#!/bin/bash
# For self_calls.js, in WORK: its folder's name, a hidden folder of the
# program's home the callers save presets into, and the recording folder.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p home/.hidden recordings
