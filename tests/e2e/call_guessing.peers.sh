#!/bin/bash
# For call_guessing.js, in its network namespace: 38 guessing addresses
# (10.77.30.2 ... 10.77.30.39) and 5 hanging up (10.77.31.2 ...) on the
# peers' side, and the aiortc guests, which reach the program's call port
# at 10.77.0.1:8089.
#   call_guessing.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/call_peers/guests.sh"
if [ "${1:-}" = stop ]; then
    guests_stop "$(pwd)"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/peer_addresses.sh"
peer_addresses 10.77.30 2 39 && peer_addresses 10.77.31 2 6 || exit 1
guests_start "$(pwd)" 10.77.0.1 8089
echo "aiortc guests started"
