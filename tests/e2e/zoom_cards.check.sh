#!/bin/bash
# Judges zoom_cards.js: the opened Zoom input's params, saved again, are
# the members the show was opened with, byte for byte, but for the
# meeting's passcode, which the saved preset holds sealed.
set -eu
cd "${WORK:-.}"
before=$(jq -c '.inputs[0].source.params | .meeting.password = "(sealed)"' zoom-show.kavr)
after=$(jq -c '.state.inputs[] | select(.key == "zoom-saved") | .source.params
               | .meeting.password |= (if startswith("kvnseal1:") then "(sealed)" else . end)' again.kavr)
if [ "$before" != "$after" ]; then
    echo "zoom_cards: params changed: $before -> $after" >&2
    exit 1
fi
echo "params kept: $after"
