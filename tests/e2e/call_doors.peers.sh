#!/bin/bash
# For call_doors.js, in its network namespace: eight more peer addresses,
# each in a /24 of its own (10.77.1.2 ... 10.77.8.2), and a ninth
# (10.77.9.2) for the guest from elsewhere and one (10.77.1.3) for a guest
# inside the first crowd's /24, then call_doors/client.py
# against the program's call port 10.77.0.1:8089; its findings go to
# WORK/client.json.
#   call_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
for block in 1 2 3 4 5 6 7 8 9; do
    ip addr add "10.77.$block.2/32" dev kvn1 || { echo "no peer address 10.77.$block.2"; exit 1; }
done
ip addr add 10.77.1.3/32 dev kvn1 || { echo "no peer address 10.77.1.3"; exit 1; }
rm -f "$work/client.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/call_doors/client.py" 10.77.0.1 8089 "$work"
echo "call doors client started"
