#!/bin/bash
# For telemost_signalling.js: the fake Telemost deployment (meet/telemost_peers.sh).
#   telemost_signalling.peers.sh start|stop        (in WORK)
exec bash "$(dirname "${BASH_SOURCE[0]}")/meet/telemost_peers.sh" "$1" "$(pwd)"
