#!/bin/bash
# For decklink_playout.js: a free port for the program's HTTP server and
# curl as its client (curl_client.sh): the request "api-<query>" asks
# /api/?<query> ("+" for "&", "," for "="), answering "<status> <body>".
#   decklink_playout.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
curl_client_stop_when "${1:-}"
. "$here/free_port.sh"
web=$(free_port)
echo "{\"http\": {\"port\": $web}}" >test-peers.json
fetch() {
    local name=$1 out=$2 dir=$3 status
    status=$(curl -s -S -m 20 -o "$dir/body" -w '%{http_code}' \
        "http://127.0.0.1:$web/api/?$(printf '%s' "${name#api-}" | tr '+,' '&=')") || return
    { echo "$status"; cat "$dir/body"; } >"$out"
}
curl_client_start "$(pwd)" fetch txt
