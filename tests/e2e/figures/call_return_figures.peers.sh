#!/bin/bash
# For call_return_figures.js: call_media.peers.sh's aiortc guests.
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../call_media.peers.sh" "$@"
