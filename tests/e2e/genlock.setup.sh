#!/bin/bash
# For genlock.js: ffmpeg's green 1080p frame and a simulated rig of one
# 1080p25 capture card in WORK/rig.json (the program's KVN_DECKLINK_SIM).
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
"$FFMPEG" -nostdin -v error -y -f lavfi -i "color=green:s=1920x1080" -frames:v 1 \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=uyvy422" -f rawvideo green.2vuy
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [{"name": "Deck", "model": "DeckLink Mini Recorder", "capture": true, "playback": false,
   "formatDetection": true, "audioChannels": 2,
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}],
   "signal": {"mode": "1080p25", "pixelFormat": "2vuy", "video": "green.2vuy"}}]}
JSON
