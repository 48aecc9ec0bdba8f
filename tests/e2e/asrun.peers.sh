#!/bin/bash
# For asrun.js: a free port for the program's HTTP server and curl as its
# client. Each time the script makes WORK/req-<n>-<path>.png (the route's
# path after /asrun/, "_" for "/", "Q" for "?"), curl fetches it and writes
# WORK/resp-<n>.txt: the Content-Type on the first line, then the body
# ("curl failed <code>" when it fails). Port in WORK/test-peers.json.
#   asrun.peers.sh start|stop        (in WORK)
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
        path=${request#"$work/req-$n-"}
        path=${path%.png}
        path=$(printf '%s' "$path" | tr '_Q' '/?')
        url=http://127.0.0.1:$port/asrun/$path
        if curl -s -S -f -m 20 -D "$dir/head-$n" -o "$dir/body-$n" "$url" 2>"$dir/curl-$n.err"; then
            { grep -i '^content-type:' "$dir/head-$n" | head -1 | sed 's/^[^:]*: *//' | tr -d '\r'; cat "$dir/body-$n"; } >"$work/resp-$n.tmp"
        else
            echo "curl failed $? $(cat "$dir/curl-$n.err")" >"$work/resp-$n.tmp"
        fi
        mv "$work/resp-$n.tmp" "$work/resp-$n.txt"
        n=$((n + 1))
    done
) </dev/null >/dev/null 2>&1 &
echo $! >"$dir/client.pid"
