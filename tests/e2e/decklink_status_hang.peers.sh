#!/bin/bash
# For decklink_status_hang.js: the HTTP port and curl client of sdi_feed.js.
exec bash "$(dirname "${BASH_SOURCE[0]}")/sdi_feed.peers.sh" "$@"
