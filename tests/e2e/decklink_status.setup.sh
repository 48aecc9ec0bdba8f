#!/bin/bash
# For decklink_status.js: the cards of decklink_page.setup.sh ("Cam", "Cam30"
# and the playback card "Out"), in WORK/rig.json.
exec bash "$(dirname "${BASH_SOURCE[0]}")/decklink_page.setup.sh"
