#!/bin/bash
# For vmix_settings_compound.js: the same peers as vmix_settings.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/vmix_settings.peers.sh" "$@"
