#!/bin/bash
# For sdi_feed.js and sdi_route_hang.js: a free port for the program's
# HTTP server and curl as its client (curl_client.sh). The name in
# WORK/req-<n>-<name>.png is the path after /sdi ("_" for "/");
# WORK/resp-<n>.txt holds the HTTP status on its first line, the wall clock
# (ms) at the request on the second and how long curl took (s) on the
# third, then the body. Port in WORK/test-peers.json.
#   sdi_feed.peers.sh start|stop        (in WORK)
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
fetch_sdi() {
    local path at
    path=$(printf '%s' "$1" | tr '_' '/')
    at=$(date +%s%3N)
    curl -s -S -m 20 -o "$3/body" -w '%{http_code}\n%{time_total}\n' "http://127.0.0.1:$port/sdi$path" >"$3/head" ||
        return
    { sed -n 1p "$3/head"; echo "$at"; sed -n 2p "$3/head"; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_sdi txt
