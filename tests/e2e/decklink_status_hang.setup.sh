#!/bin/bash
# For decklink_status_hang.js: a rig whose driver hangs in every status
# read while WORK/gate holds text (the script fills and empties it): one
# capture card "Cam" (a black 1080p25 signal) at 45 °C on a PCIe x4 Gen 2
# link, and a playback card.
set -eu
cat >rig.json <<'JSON'
{"driver": {"version": "12.4.1", "hang": "status", "hangWhile": "gate"},
 "devices": [
  {"name": "Cam", "model": "DeckLink Mini Recorder", "persistentId": 4660, "capture": true, "playback": false,
   "audioChannels": 2, "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}],
   "signal": {"mode": "1080p25", "pixelFormat": "2vuy"}, "status": {"dtmp": 45, "pwid": 4, "plnk": 2}},
  {"name": "Out", "model": "DeckLink Mini Monitor", "capture": false, "playback": true, "audioChannels": 2,
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]}
 ]}
JSON
