#!/bin/bash
# For decklink_playout.js: a rig of 1080p25 playback cards in WORK/rig.json
# (the program's KVN_DECKLINK_SIM), each writing what it plays to its
# monitor folder out/<name>: "Play" (2 channels of sound), "Key" (external
# keying), "Ten" (ancillary data only in 10-bit frames) and "No Key".
set -eu
p25='{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}'
# card <name> <keying> [extra members]
card() {
    echo "{\"name\": \"$1\", \"model\": \"DeckLink Mini Monitor\", \"capture\": false, \"playback\": true,
           \"keying\": [$2], \"audioChannels\": 2, \"modes\": [$p25], \"monitor\": \"out/$1\"${3:+, $3}}"
}
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  $(card Play ''),
  $(card Key '"external"'),
  $(card Ten '' '"attributes": {"vioY": true}'),
  $(card NoKey '')
 ]}
JSON
