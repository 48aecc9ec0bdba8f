#!/bin/bash
# The take of typed_fields.js lies where the name typed into Recording Setup
# says, as H.264, and nothing went to the folder it replaced.
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
[ -s takes/rec2.mp4 ] || { echo "typed_fields: no takes/rec2.mp4: $(ls -R takes default 2>&1 | tr '\n' ' ')"; exit 1; }
codec=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 takes/rec2.mp4)
[ "$codec" = h264 ] || { echo "typed_fields: takes/rec2.mp4 is \"$codec\", not H.264"; exit 1; }
if [ -d default ] && [ -n "$(ls -A default)" ]; then
    echo "typed_fields: files in the replaced folder: $(ls default)"
    exit 1
fi
echo "typed_fields: the take is takes/rec2.mp4 ($codec)"
