#!/bin/bash
# For activator_editor.js: the JACK server and MIDI peer of midi_jack.js
# (midi_jack.peers.sh), under the server name the script's env line gives.
#   activator_editor.peers.sh start|stop        (in WORK)
exec bash "$(dirname "${BASH_SOURCE[0]}")/midi_jack.peers.sh" "$@"
