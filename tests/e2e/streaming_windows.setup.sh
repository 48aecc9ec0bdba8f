#!/bin/bash
# The work folder, for the recording folder the script sets.
printf "%s" "$WORK" >work-folder.txt
