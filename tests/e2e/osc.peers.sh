#!/bin/bash
# For osc.js: free UDP ports for the program's OSC server and for oscdump
# (liblo-tools), which records what reaches the feedback target in
# dump.txt, a free TCP port for the web API, and the liblo client
# osc/client.py, which drives the server from outside once it answers a
# ping and writes WORK/client.json. Ports in WORK/test-peers.json.
#   osc.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    for f in dump.pid client.pid; do
        [ -f "$work/$f" ] && kill -TERM "$(cat "$work/$f")" 2>/dev/null
        rm -f "$work/$f"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
osc=$(free_port)
dump=$(free_port)
while [ "$dump" = "$osc" ]; do dump=$(free_port); done
web=$(free_port)
echo "{\"osc\": $osc, \"dump\": $dump, \"web\": $web}" >"$work/test-peers.json"
rm -f "$work/dump.txt" "$work/client.json"
oscdump -L "$dump" >"$work/dump.txt" 2>"$work/dump.err" </dev/null &
echo $! >"$work/dump.pid"
# The program sends the whole state to the target once, as it starts: the
# target must be listening before then, also on a loaded machine.
for _ in $(seq 100); do
    ss -Hlun "sport = :$dump" | grep -q . && break
    sleep 0.05
done
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/osc/client.py" "$osc" "$dump" "$web" "$work/client.json" \
    </dev/null >"$work/client.log" 2>&1 &
echo $! >"$work/client.pid"
echo "osc on $osc, oscdump on $dump, web on $web"
