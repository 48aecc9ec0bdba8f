#!/bin/bash
# For sdi_timecode.js: the SDI settings of settings.json start the output
# clock in Free Run from 10:00:00:00.
set -eu
jq '.ext.decklink = {"genlock": 2, "sdi": {"tcMode": "Free Run", "tcStart": "10:00:00:00"}}' data/settings.json \
    >data/settings.new
mv data/settings.new data/settings.json
