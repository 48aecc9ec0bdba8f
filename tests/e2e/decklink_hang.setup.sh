#!/bin/bash
# For decklink_hang.js: two simulated DeckLink rigs in WORK, one whose
# driver hangs while the iterator is made (rig-hang.json, the program's
# KVN_DECKLINK_SIM), one whose driver hangs in the first enumeration step
# (rig-stuck.json, for the check's last run).
set -eu
device='{"name": "DeckLink Mini Recorder", "model": "DeckLink Mini Recorder", "capture": true,
         "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]}'
echo "{\"driver\": {\"version\": \"12.4.1\", \"hang\": \"iterator\"}, \"devices\": [$device]}" >rig-hang.json
echo "{\"driver\": {\"version\": \"12.4.1\", \"hang\": \"enumeration\"}, \"devices\": [$device]}" >rig-stuck.json
