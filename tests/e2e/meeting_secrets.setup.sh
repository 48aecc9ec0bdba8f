#!/bin/bash
# For meeting_secrets.js: its folder's name.
printf '%s' "$WORK" >work-folder.txt
mkdir -p old
