#!/bin/bash
# The work folder, for the recording folders the script types.
printf "%s" "$WORK" >work-folder.txt
