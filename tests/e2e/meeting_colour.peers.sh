#!/bin/bash
# For meeting_colour.js, in the meetings' sandbox: the fake Jitsi
# deployments with the focus playing the aiortc bridge, Alice's camera the
# run's picture (WORK/picture.mp4, made by the set-up before the program
# joins) held back up to 40 ms at random; and the aiortc call guests
# reaching the program's call port at 10.77.0.1:8089.
#   meeting_colour.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/call_peers/guests.sh"
export KVN_MEET_BRIDGE=1 KVN_MEET_BRIDGE_PICTURE="$(pwd)/picture.mp4" KVN_MEET_BRIDGE_JITTER_MS=40
if [ "${1:-}" = stop ]; then
    guests_stop "$(pwd)"
    bash "$here/jitsi_service.peers.sh" stop
    exit 0
fi
bash "$here/jitsi_service.peers.sh" start || exit 1
guests_start "$(pwd)" 10.77.0.1 8089
echo "bridge and guests started"
