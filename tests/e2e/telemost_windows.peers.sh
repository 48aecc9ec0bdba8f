#!/bin/bash
# For telemost_windows.js: the fake Telemost deployment (meet/telemost_peers.sh).
#   telemost_windows.peers.sh start|stop        (in WORK)
exec bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/meet/telemost_peers.sh" "$1" "$(pwd)"
