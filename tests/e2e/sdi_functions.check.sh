#!/bin/bash
# For sdi_functions.js: the recording made after "DeckLinkTimecodeSet"
# 10:00:00;00 at 29.97p starts at about that timecode, drop-frame (its tmcd
# track, read by ffprobe): within a second.
set -u
FFPROBE=${FFPROBE:-ffprobe}
file=$(compgen -G 'rec/set*.mp4' | head -1)
[ -n "$file" ] || { echo "sdi_functions: no recording"; exit 1; }
tc=$("$FFPROBE" -v error -select_streams d -show_entries stream=codec_tag_string:stream_tags=timecode -of csv=p=0 "$file" |
    awk -F, '$1 == "tmcd" { print $2 }')
echo "$file: ${tc:-no timecode}"
[[ "$tc" =~ ^10:00:0([0-9])\;([0-9]{2})$ ]] || { echo "sdi_functions: $tc is not about 10:00:00;00"; exit 1; }
frames=$((10#${BASH_REMATCH[1]} * 30 + 10#${BASH_REMATCH[2]}))
((frames <= 30)) || { echo "sdi_functions: $tc is more than a second after 10:00:00;00"; exit 1; }
