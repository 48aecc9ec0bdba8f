#!/bin/bash
# For rendergraph.js: a free port for the program's HTTP server and curl as
# its client. Each time the script makes WORK/req-<n>-<query>.png (n = 1, 2,
# ...; query "none" for no query, else the query text itself, "frames=1"),
# curl fetches /rendergraph with that query and the answer goes to
# WORK/resp-<n>.json ("curl failed <code>" when it fails). Port in
# WORK/test-peers.json.
#   rendergraph.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/client.pid" ] && kill -KILL "$(cat "$dir/client.pid")" 2>/dev/null
    rm -f "$dir/client.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
(
    n=1
    while :; do
        request=$(ls "$work"/req-$n-*.png 2>/dev/null | head -1)
        if [ -z "$request" ]; then
            sleep 0.05
            continue
        fi
        query=${request#"$work/req-$n-"}
        query=${query%.png}
        url=http://127.0.0.1:$port/rendergraph
        [ "$query" = none ] || url="$url?$query"
        if ! curl -s -S -f -m 20 "$url" >"$work/resp-$n.tmp" 2>"$dir/curl-$n.err"; then
            echo "curl failed $? $(cat "$dir/curl-$n.err")" >"$work/resp-$n.tmp"
        fi
        mv "$work/resp-$n.tmp" "$work/resp-$n.json"
        n=$((n + 1))
    done
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/client.pid"
echo "HTTP port $port"
