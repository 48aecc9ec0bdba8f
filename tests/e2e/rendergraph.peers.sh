#!/bin/bash
# For rendergraph.js: a free port for the program's HTTP server and curl as
# its client (curl_client.sh). Each time the script makes
# WORK/req-<n>-<query>.png (n = 1, 2, ...; query "none" for no query, else
# the query text itself, "frames=1"), curl fetches /rendergraph with that
# query and the answer goes to WORK/resp-<n>.json ("curl failed <code>" when
# it fails). Port in WORK/test-peers.json.
#   rendergraph.peers.sh start|stop        (in WORK)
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
fetch_rendergraph() {
    local url=http://127.0.0.1:$port/rendergraph
    [ "$1" = none ] || url="$url?$1"
    curl -s -S -f -m 20 "$url" >"$2"
}
curl_client_start "$(pwd)" fetch_rendergraph json
echo "HTTP port $port"
