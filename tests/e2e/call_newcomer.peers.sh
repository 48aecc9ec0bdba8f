#!/bin/bash
# For call_newcomer.js, in its network namespace: the aiortc guests, which
# reach the program's call port at 10.77.0.1:8089.
#   call_newcomer.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/call_peers/guests.sh"
if [ "${1:-}" = stop ]; then
    guests_stop "$(pwd)"
    exit 0
fi
guests_start "$(pwd)" 10.77.0.1 8089
echo "aiortc guests started"
