#!/bin/bash
# For playlist.js: the program's HTTP server on a free port and curl as its
# client, as rundown.peers.sh gives them.
exec bash "$(dirname "${BASH_SOURCE[0]}")/rundown.peers.sh" "$@"
