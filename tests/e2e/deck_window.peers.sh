#!/bin/bash
# For deck_window.js: the same peers as deck.js (a free port for the
# program's HTTP server and curl as its client).
exec bash "$(dirname "${BASH_SOURCE[0]}")/deck.peers.sh" "$@"
