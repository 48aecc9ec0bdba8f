#!/bin/bash
# For decklink_devices.js: the simulated DeckLink rig in WORK/rig.json (the
# program's KVN_DECKLINK_SIM): two single-channel "DeckLink Mini Recorder"
# cards without persistent IDs, one four-channel "DeckLink Quad 2" and a
# playback-only card.
set -eu
cat >rig.json <<'JSON'
{"driver": {"version": "12.4.1"},
 "devices": [
  {"name": "DeckLink Mini Recorder", "model": "DeckLink Mini Recorder", "capture": true, "playback": false,
   "audioChannels": 8, "inputs": ["SDI", "HDMI"],
   "modes": [{"name": "1080i50", "width": 1920, "height": 1080, "rate": "25", "scan": "i"},
             {"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"},
             {"name": "1080p2997", "width": 1920, "height": 1080, "rate": "30000/1001"},
             {"name": "1080i5994", "width": 1920, "height": 1080, "rate": "30000/1001", "scan": "i"},
             {"name": "1080p50", "width": 1920, "height": 1080, "rate": "50"},
             {"name": "720p50", "width": 1280, "height": 720, "rate": "50"},
             {"name": "720p5994", "width": 1280, "height": 720, "rate": "60000/1001"},
             {"name": "720p60", "width": 1280, "height": 720, "rate": "60"},
             {"name": "PAL", "width": 720, "height": 576, "rate": "25", "scan": "i"}]},
  {"name": "DeckLink Mini Recorder", "model": "DeckLink Mini Recorder", "capture": true, "playback": false,
   "audioChannels": 8, "inputs": ["SDI", "HDMI"],
   "modes": [{"name": "720p50", "width": 1280, "height": 720, "rate": "50"}]},
  {"name": "DeckLink Quad (1)", "model": "DeckLink Quad 2", "persistentId": 101, "subDevice": 0, "subDevices": 4,
   "capture": true, "playback": true, "audioChannels": 16, "inputs": ["SDI"], "outputs": ["SDI"],
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]},
  {"name": "DeckLink Quad (2)", "model": "DeckLink Quad 2", "persistentId": 102, "subDevice": 1, "subDevices": 4,
   "capture": true, "playback": true, "audioChannels": 16, "inputs": ["SDI"], "outputs": ["SDI"],
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]},
  {"name": "DeckLink Quad (3)", "model": "DeckLink Quad 2", "persistentId": 103, "subDevice": 2, "subDevices": 4,
   "capture": true, "playback": true, "audioChannels": 16, "inputs": ["SDI"], "outputs": ["SDI"],
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]},
  {"name": "DeckLink Quad (4)", "model": "DeckLink Quad 2", "persistentId": 104, "subDevice": 3, "subDevices": 4,
   "capture": true, "playback": true, "audioChannels": 16, "inputs": ["SDI"], "outputs": ["SDI"],
   "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]},
  {"name": "DeckLink Mini Monitor", "model": "DeckLink Mini Monitor", "capture": false, "playback": true,
   "outputs": ["SDI"], "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]}
 ]}
JSON
