#!/bin/bash
# For hostile_text.js: free ports for the program's web, TCP and OSC
# servers (WORK/test-peers.json) and the outside controller
# hostile_text/client.py, which works through the phases the script starts.
#   hostile_text.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/client.pid" ] && kill -TERM "$(cat "$work/client.pid")" 2>/dev/null
    rm -f "$work/client.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
tcp=$(free_port)
while [ "$tcp" = "$web" ]; do tcp=$(free_port); done
osc=$(free_port)
while [ "$osc" = "$web" ] || [ "$osc" = "$tcp" ]; do osc=$(free_port); done
echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc}" >"$work/test-peers.json"
rm -f "$work"/go-* "$work"/*.json.part
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/hostile_text/client.py" "$web" "$tcp" "$osc" "$work" \
    </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "web on $web, tcp on $tcp, osc on $osc"
