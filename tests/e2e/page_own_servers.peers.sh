#!/bin/bash
# For page_own_servers.js: free ports for the program's web, TCP and OSC
# servers and for a server of the LAN that redirects to them
# (page_own_servers/redirector.py, started once the script writes the key of
# the input its redirects would rename into WORK/keep-key), in
# WORK/test-peers.json.
#   page_own_servers.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/redirector.pid" ] && kill -TERM "$(cat "$work/redirector.pid")" 2>/dev/null
    rm -f "$work/redirector.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
# Each port free_port gives is reserved: no two are the same.
web=$(free_port)
tcp=$(free_port)
osc=$(free_port)
redirector=$(free_port)
echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc, \"redirector\": $redirector}" >test-peers.json
rm -f keep-key
(
    while [ ! -s "$work/keep-key" ]; do sleep 0.05; done
    exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/page_own_servers/redirector.py" "$redirector" "$web" "$tcp" \
        "$(cat "$work/keep-key")"
) </dev/null >"$work/redirector.log" 2>&1 &
echo $! >"$work/redirector.pid"
echo "web on $web, tcp on $tcp, osc on $osc, the LAN's redirector on $redirector"
