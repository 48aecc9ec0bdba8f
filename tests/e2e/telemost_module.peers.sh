#!/bin/bash
# For telemost_module.js: the fake Telemost deployment (meet/telemost_peers.sh),
# the fake Jitsi deployments beside it (meet/jitsi_peers.sh, with the
# aiortc bridge: Alice's red and Bob's green cameras) and a client outside
# the program for its HTTP server (curl_client.sh):
# WORK/req-<n>-telemost.png asks /telemost, req-<n>-snapshot.png
# /snapshot.jpg of the programme (1280 wide). Port in WORK/test-peers.json.
#   telemost_module.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    bash "$here/meet/telemost_peers.sh" stop "$(pwd)"
    bash "$here/meet/jitsi_peers.sh" stop "$(pwd)"
    exit 0
fi
bash "$here/meet/telemost_peers.sh" start "$(pwd)" || exit 1
KVN_MEET_BRIDGE=1 bash "$here/meet/jitsi_peers.sh" start "$(pwd)" || exit 1
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch() {
    case "$1" in
    telemost) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/telemost" ;;
    jitsi) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/jitsi" ;;
    snapshot) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/snapshot.jpg?source=output&w=1280" ;;
    *) return 1 ;;
    esac
}
curl_client_start "$(pwd)" fetch out
