#!/bin/bash
# For signal_monitor.js: the program's HTTP server on a free port and curl as
# its client, as rundown.peers.sh gives them (a POST sends
# WORK/post-body.txt).
exec bash "$(dirname "${BASH_SOURCE[0]}")/rundown.peers.sh" "$@"
