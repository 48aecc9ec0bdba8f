#!/bin/bash
# For sdi_windows_rig.js: a rig (the program's KVN_DECKLINK_SIM) of a
# playback card "Duo" that takes HDR metadata, and a capture card "Cam".
set -eu
p25='{"name": "360p25", "width": 640, "height": 360, "rate": "25"}'
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  {"name": "Duo", "model": "DeckLink Duo 2", "capture": false, "playback": true, "audioChannels": 2,
   "modes": [$p25], "attributes": {"hdrm": true}, "status": {"dtmp": 41}, "monitor": "out"},
  {"name": "Cam", "model": "DeckLink Mini Recorder", "capture": true, "playback": false, "audioChannels": 2,
   "modes": [$p25], "signal": {"mode": "360p25", "pixelFormat": "2vuy"}}
 ]}
JSON
