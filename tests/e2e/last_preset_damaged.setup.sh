#!/bin/bash
# A crash start for last_preset_damaged.js: the running marker a process
# that did not quit left, and a Last Preset cut short (not valid JSON), kept
# also as damaged.kavr for the check.
set -eu
printf '4242' >data/running
printf '{"format": "Kavren-preset", "unsaved": true, "state": {"inputs": [{"type": "Colour", "title": "The show befo' \
    >damaged.kavr
cp damaged.kavr data/last.kavr
printf '%s' "$WORK" >work-folder.txt
