#!/bin/bash
# For sdi_feed.js: settings.json holds the SDI settings {"teletextPage": 50}
# beside another member of "decklink", and a simulated rig of one DeckLink
# card (the program's KVN_DECKLINK_SIM).
set -eu
jq '.ext.decklink = {"genlock": 2, "sdi": {"teletextPage": 50}}' data/settings.json >data/settings.new
mv data/settings.new data/settings.json
cat >rig.json <<'JSON'
{"driver": {"version": "12.4.1"},
 "devices": [{"name": "DeckLink Duo (1)", "model": "DeckLink Duo 2", "persistentId": 4660,
              "capture": true, "playback": true,
              "modes": [{"name": "1080i50", "width": 1920, "height": 1080, "rate": "25", "scan": "i"}]}]}
JSON
