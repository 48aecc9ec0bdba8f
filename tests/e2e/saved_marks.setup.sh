#!/bin/bash
# For saved_marks.js, in WORK: its folder's name, the recording folder and elsewhere/, outside every folder a caller from elsewhere may write to.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings elsewhere
