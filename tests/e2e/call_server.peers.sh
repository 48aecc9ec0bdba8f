#!/bin/bash
# For call_server.js: three free ports (the call port, a second one it moves
# to, a third the prober holds) in WORK/test-peers.json, and the prober
# (call_server/prober.py) that answers the script's requests in WORK/probe/.
#   call_server.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/prober.pid" ] && kill -TERM "$(cat "$work/prober.pid")" 2>/dev/null
    rm -f "$work/prober.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
first=$(free_port)
second=$(free_port)
third=$(free_port)
while [ "$second" = "$first" ]; do second=$(free_port); done
while [ "$third" = "$first" ] || [ "$third" = "$second" ]; do third=$(free_port); done
echo "{\"port\": $first, \"moved\": $second, \"taken\": $third}" >"$work/test-peers.json"
mkdir -p "$work/probe"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/call_server/prober.py" "$work" </dev/null >"$work/prober.log" 2>&1 &
echo $! >"$work/prober.pid"
echo "call server prober on ports $first $second $third"
