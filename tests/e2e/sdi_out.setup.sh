#!/bin/bash
# For sdi_out.js: a rig (the program's KVN_DECKLINK_SIM) of a camera card
# "Cam" whose 640x360 25p signal brings a timecode and a KLV packet (44/04) in
# every frame, a playback card "Duo" that takes HDR metadata, writes what it
# plays to out/ and is looped into the capture card "Loop", and loses the
# first frame that carries a 51/54 packet on its way to the wire.
set -eu
# A small picture, so that the software renderer keeps up with every frame.
p25='{"name": "360p25", "width": 640, "height": 360, "rate": "25"}'
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  {"name": "Cam", "model": "DeckLink Mini Recorder", "capture": true, "playback": false, "audioChannels": 2,
   "modes": [$p25],
   "signal": {"mode": "360p25", "pixelFormat": "2vuy", "timecode": "01:00:00:00",
              "packets": [{"did": 68, "sdid": 4, "line": 20, "bytes": [6, 14, 43, 52, 1, 1, 1, 1, 2, 3]}]}},
  {"name": "Duo", "model": "DeckLink Duo 2", "capture": false, "playback": true, "audioChannels": 2,
   "modes": [$p25], "attributes": {"hdrm": true}, "monitor": "out", "loopTo": "Loop",
   "dropFramesWith": [{"did": 81, "sdid": 84}]},
  {"name": "Loop", "model": "DeckLink Mini Recorder", "capture": true, "playback": false, "audioChannels": 2,
   "modes": [$p25]}
 ]}
JSON
