#!/bin/bash
# For deck.js: a free port for the program's HTTP server and curl as its
# client (curl_client.sh). WORK/req-<n>-<METHOD>-<path>.png asks for the
# path with "_" for "/", "Q" for "?", "A" for "&" and "E" for "=" (the
# deck's paths are lower case); WORK/resp-<n>.txt holds the status on its
# first line, then the body. Port in WORK/test-peers.json.
#   deck.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
curl_client_stop_when "${1:-}"
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch_deck() {
    local method=${1%%-*} path status body=()
    path=$(printf '%s' "${1#*-}" | tr '_QAE' '/?&=')
    # An empty body, as the server wants a length on PUT.
    [ "$method" = PUT ] && body=(--data-binary '')
    status=$(curl -s -S -m 20 -X "$method" "${body[@]}" -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$port$path") || return
    { echo "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_deck txt
