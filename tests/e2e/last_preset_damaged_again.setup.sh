#!/bin/bash
# A second crash start for last_preset_damaged_again.js: last.kavr.bad keeps
# the Last Preset an earlier start set aside, and last.kavr is damaged again,
# this time with a text that is not UTF-8; both kept also as earlier.kavr and
# damaged.kavr for the check.
set -eu
printf '4242' >data/running
printf '{"format": "Kavren-preset", "unsaved": true, "state": {"inputs": [{"type": "Colour", "title": "The first show' \
    >earlier.kavr
printf '{"format": "Kavren-preset", "unsaved": true, "state": {"inputs": [{"type": "Colour", "title": "Caf\xe9"}]}}' \
    >damaged.kavr
cp earlier.kavr data/last.kavr.bad
cp damaged.kavr data/last.kavr
printf '%s' "$WORK" >work-folder.txt
