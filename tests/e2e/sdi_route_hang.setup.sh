#!/bin/bash
# For sdi_route_hang.js: a rig whose driver never ends its enumeration.
set -eu
cat >rig.json <<'JSON'
{"driver": {"version": "12.4.1", "hang": "enumeration"},
 "devices": [{"name": "DeckLink Duo (1)", "model": "DeckLink Duo 2", "persistentId": 4660,
              "capture": true, "playback": true,
              "modes": [{"name": "1080i50", "width": 1920, "height": 1080, "rate": "25", "scan": "i"}]}]}
JSON
