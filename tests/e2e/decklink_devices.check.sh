#!/bin/bash
# After decklink_devices.js: the discovery's line in kavren.log, once.
set -u
cd "${WORK:-.}"
line="DeckLink: Desktop Video 12.4.1, 7 device(s): DeckLink Mini Recorder, DeckLink Mini Recorder, DeckLink Quad (1), DeckLink Quad (2), DeckLink Quad (3), DeckLink Quad (4), DeckLink Mini Monitor"
count=$(grep -cF "$line" data/logs/kavren.log)
[ "$count" = 1 ] || { echo "the discovery line is in kavren.log $count times"; grep DeckLink data/logs/kavren.log; exit 1; }
echo "discovery logged once"
