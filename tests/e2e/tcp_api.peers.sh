#!/bin/bash
# The client of tcp_api.js: the README's line, exactly as a newcomer types
# it, five times once the program listens on the port in test-peers.json:
#   printf 'XML\r\n' | nc -q1 127.0.0.1 <port>     > reply-<n>.txt
# then tcp-done. nc ends its sending side at the end of its input.
#   tcp_api.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/peer.pid" ] && kill -TERM -- "-$(cat "$work/peer.pid")" 2>/dev/null
    rm -f "$work/peer.pid"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
printf '{"tcp": %s}\n' "$port" >"$work/test-peers.json"
rm -f "$work"/reply-*.txt "$work/tcp-done"
setsid bash -c "cd '$work'
    for _ in \$(seq 1 600); do ss -Htln 'sport = :$port' | grep -q . && break; sleep 0.1; done
    for n in 1 2 3 4 5; do printf 'XML\r\n' | nc -q1 127.0.0.1 $port >reply-\$n.txt; done
    touch tcp-done" </dev/null >/dev/null 2>&1 &
echo $! >"$work/peer.pid"
echo "nc asks 127.0.0.1:$port for the XML state"
