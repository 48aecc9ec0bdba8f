#!/bin/bash
# For macros_settings.js: a free port for the program's HTTP server
# (WORK/test-peers.json) and the poster of poster.sh.
#   macros_settings.peers.sh start|stop        (in WORK)
. "$(dirname "${BASH_SOURCE[0]}")/poster.sh"
poster_peers "${1:-start}" http
