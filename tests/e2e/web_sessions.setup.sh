#!/bin/bash
# For web_sessions.js, in WORK: its folder's name and the http peer's folder.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p www
