#!/bin/bash
# For lan_action_secrets.js, in WORK: its folder's name and the recording folder.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings
