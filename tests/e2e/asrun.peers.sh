#!/bin/bash
# For asrun.js: a free port for the program's HTTP server and curl as its
# client (curl_client.sh). The name in WORK/req-<n>-<name>.png is the path
# after /asrun/ ("_" for "/", "Q" for "?"); WORK/resp-<n>.txt holds the
# Content-Type on its first line, then the body. Port in WORK/test-peers.json.
#   asrun.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    exit 0
fi
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch_asrun() {
    local path
    path=$(printf '%s' "$1" | tr '_Q' '/?')
    curl -s -S -f -m 20 -D "$3/head" -o "$3/body" "http://127.0.0.1:$port/asrun/$path" || return
    { grep -i '^content-type:' "$3/head" | head -1 | sed 's/^[^:]*: *//' | tr -d '\r'; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_asrun txt
