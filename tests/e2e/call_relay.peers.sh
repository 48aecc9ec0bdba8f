#!/bin/bash
# For call_relay.js, in its network namespace: the stand-in relay
# (call_relay/relay.py) on 127.0.0.1:8090, and the aiortc guests, which
# join through it.
#   call_relay.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/call_peers/guests.sh"
if [ "${1:-}" = stop ]; then
    [ -f "$work/relay.pid" ] && kill -TERM "$(cat "$work/relay.pid")" 2>/dev/null
    rm -f "$work/relay.pid"
    guests_stop "$work"
    exit 0
fi
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/call_relay/relay.py" "$work" 8090 </dev/null >"$work/relay.log" 2>&1 &
echo $! >"$work/relay.pid"
guests_start "$work" 10.77.0.1 8089
for _ in $(seq 100); do [ -f "$work/relay-port.txt" ] && break; sleep 0.05; done
echo "relay on 8090, aiortc guests started"
