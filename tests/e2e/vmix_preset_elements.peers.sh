#!/bin/bash
# For vmix_preset_elements.js: curl reading the program's /statejson, with
# the peers of vmix_settings.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/vmix_settings.peers.sh" "$@"
