#!/bin/bash
# For decklink_page.js: ffmpeg's green 1080p frame, and a rig of three cards in WORK/rig.json (the program's KVN_DECKLINK_SIM):
# "Cam" (1080p25 capture, at 45 °C on a PCIe x4 Gen 2 link, its reference
# locked to 1080p25), "Cam30" (1080p30 capture) and "Out" (1080p25 playback).
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
"$FFMPEG" -nostdin -v error -y -f lavfi -i "color=green:s=1920x1080" -frames:v 1 \
    -vf "scale=out_color_matrix=bt709:out_range=tv,format=uyvy422" -f rawvideo green.2vuy
# The code the simulated driver gives a mode of that name (platform/decklink/sim/rig_parse.cpp).
mode_code() {
    python3 - "$1" <<'PY'
import sys
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
h = 2166136261
for c in sys.argv[1].encode():
    h = ((h ^ c) * 16777619) & 0xFFFFFFFF
code = ""
for i in range(4):
    code += letters[h % len(letters)]
    h = ((h // len(letters)) * 2654435761 + i) & 0xFFFFFFFF
print(int.from_bytes(code.encode(), "big"))
PY
}
p25='{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}'
p30='{"name": "1080p30", "width": 1920, "height": 1080, "rate": "30"}'
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  {"name": "Cam", "model": "DeckLink Mini Recorder", "capture": true, "playback": false, "audioChannels": 2,
   "modes": [$p25], "signal": {"mode": "1080p25", "pixelFormat": "2vuy", "video": "green.2vuy"},
   "attributes": {"hrin": true},
   "status": {"dtmp": 45, "pwid": 4, "plnk": 2, "refl": true, "refm": $(mode_code 1080p25)}},
  {"name": "Cam30", "model": "DeckLink Mini Recorder", "capture": true, "playback": false, "audioChannels": 2,
   "modes": [$p30], "signal": {"mode": "1080p30", "pixelFormat": "2vuy", "video": "green.2vuy"}},
  {"name": "Out", "model": "DeckLink Mini Monitor", "capture": false, "playback": true, "audioChannels": 2,
   "modes": [$p25], "monitor": "out"}
 ]}
JSON
