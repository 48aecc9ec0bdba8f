#!/bin/bash
# For browser_doors.js, in WORK: its folder's name (the recording folder
# lies in it).
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings
