#!/bin/bash
# For recording_shared_folder.js: its work folder's name.
set -e
printf '%s' "$WORK" >work-folder.txt
