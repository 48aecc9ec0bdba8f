#!/bin/bash
# For sdi_docs.js: a free port for the program's HTTP server and curl as
# its client (curl_client.sh). The script writes the path after /sdi to
# WORK/<name>.path, then WORK/req-<n>-<name>.png; WORK/resp-<n>.txt holds
# the HTTP status on its first line, the wall clock (ms) at the request on
# the second and how long curl took (s) on the third, then the body. The
# path goes as written (--path-as-is: "../" reaches the program). Port in
# WORK/test-peers.json.
#   sdi_docs.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
curl_client_stop_when "${1:-}"
. "$here/free_port.sh"
port=$(free_port)
work=$(pwd)
echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
fetch_sdi() {
    local path at
    path=$(cat "$work/$1.path")
    at=$(date +%s%3N)
    curl -s -S -m 20 --path-as-is -o "$3/body" -w '%{http_code}\n%{time_total}\n' "http://127.0.0.1:$port/sdi$path" \
        >"$3/head" || return
    { sed -n 1p "$3/head"; echo "$at"; sed -n 2p "$3/head"; cat "$3/body"; } >"$2"
}
curl_client_start "$work" fetch_sdi txt
