#!/bin/bash
# For decklink_repeats.js: the cards of decklink_page.setup.sh (the
# playback card "Out" writes what it plays to WORK/out/), in WORK/rig.json.
exec bash "$(dirname "${BASH_SOURCE[0]}")/decklink_page.setup.sh"
