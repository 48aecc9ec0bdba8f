#!/bin/bash
# For snapshots.js: a free port for the program's HTTP server
# (WORK/test-peers.json) and curl asking it for /snapshot.jpg at the width
# a request names (curl_client.sh).
#   snapshots.peers.sh start|stop        (in WORK)
set -u
. "$(dirname "${BASH_SOURCE[0]}")/curl_client.sh"
curl_client_stop_when "${1:-}"
curl_client_http_port
fetch_snapshot() {
    curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/snapshot.jpg?w=$1"
}
curl_client_start "$(pwd)" fetch_snapshot jpg
