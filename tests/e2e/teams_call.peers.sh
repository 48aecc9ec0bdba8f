#!/bin/bash
# For teams_call.js: the Teams fake with its call media (meet/teams_fake.py,
# meet/teams_media.py) and a client outside the program for its HTTP
# server (curl_client.sh): WORK/req-<n>-snapshot.png asks /snapshot.jpg of
# the programme (1280 wide). Port in WORK/test-peers.json.
#   teams_call.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    bash "$here/teams_join.peers.sh" stop
    exit 0
fi
rm -f teams-push.jsonl teams-push-cmd.jsonl teams-tokens.txt teams-mcp.jsonl
bash "$here/teams_join.peers.sh" start || exit 1
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch() {
    case "$1" in
    snapshot) curl -s -S -f -m 20 -o "$2" "http://127.0.0.1:$port/snapshot.jpg?source=output&w=1280" ;;
    *) return 1 ;;
    esac
}
curl_client_start "$(pwd)" fetch out
