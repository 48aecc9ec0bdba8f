#!/bin/bash
# For page_own_servers.js, in WORK: its folder's name and the folders a
# page would have a preset saved to, and the preset made elsewhere put in.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p saved presets recordings
