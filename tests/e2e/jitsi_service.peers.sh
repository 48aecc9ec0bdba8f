#!/bin/bash
# For jitsi_service.js: the fake Jitsi deployments (meet/jitsi_peers.sh)
# and a client outside the program for its HTTP server (curl_client.sh):
# WORK/req-<n>-jitsi.png asks /jitsi, req-<n>-snapshot.png /snapshot.jpg
# of the programme (1280 wide). Port in WORK/test-peers.json.
#   jitsi_service.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    bash "$here/meet/jitsi_peers.sh" stop "$(pwd)"
    exit 0
fi
bash "$here/meet/jitsi_peers.sh" start "$(pwd)" || exit 1
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch() {
    case "$1" in
    jitsi) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/jitsi" ;;
    snapshot) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/snapshot.jpg?source=output&w=1280" ;;
    *) return 1 ;;
    esac
}
curl_client_start "$(pwd)" fetch out
