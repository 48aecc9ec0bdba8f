#!/bin/bash
# For stream_file_doors.js, in WORK: its folder's name, the recording
# folder with a folder of takes and a link to it (which the LAN caller later
# points at the user's ~/.ssh), the user's hidden folders, and a folder for
# the files the LAN brings.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings/takes home/.ssh home/.config/autostart home/.config/Kavren import presets
ln -sfn "$WORK/recordings/takes" recordings/L
