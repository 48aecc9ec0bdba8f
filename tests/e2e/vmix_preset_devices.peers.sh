#!/bin/bash
# For vmix_preset_devices.js: the HTTP server's ports and curl, as for vmix_settings.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/vmix_settings.peers.sh" "$@"
