#!/bin/bash
# For preset_schedule.js: its folder's name.
printf '%s' "$WORK" >work-folder.txt
