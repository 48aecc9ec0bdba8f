#!/bin/bash
# The two pictures of presentation_video.js: different inside the video's
# rectangle (480,270 960x540), equal outside it (the grey slide around).
set -u
work=${WORK:?}
crop() { "${FFMPEG:-ffmpeg}" -nostdin -v error -i "$work/$1" -vf "crop=$2,format=rgb24" -f rawvideo - | md5sum; }
inside="956:536:482:272"
[ "$(crop video-a.png "$inside")" != "$(crop video-b.png "$inside")" ] || { echo "the video did not move"; exit 1; }
for outside in "1920:260:0:0" "1920:260:0:820" "470:1080:0:0" "470:1080:1450:0"; do
    [ "$(crop video-a.png "$outside")" = "$(crop video-b.png "$outside")" ] || { echo "the slide changed at $outside"; exit 1; }
done
grep -q "Presentation video.pptx: slides by LibreOffice, with videos" "$work/errors.txt" "$work/data/logs/"*.log ||
    { echo "no log line naming the deck's videos"; exit 1; }
