#!/bin/bash
# For call_preset_password.js, in its network namespace: the controller on
# the LAN (lan_tcp_caller.sh) and the aiortc guests, which reach the
# program's call port at 10.77.0.1:8089.
#   call_preset_password.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lan_tcp_caller.sh"
. "$here/call_peers/guests.sh"
if [ "${1:-}" = stop ]; then
    guests_stop "$(pwd)"
    lan_tcp_caller_peer stop
    exit 0
fi
lan_tcp_caller_peer start
guests_start "$(pwd)" 10.77.0.1 8089
echo "aiortc guests started"
