#!/bin/bash
# For signal_monitor.js: a free port for the program's HTTP server and curl
# as its client (curl_client.sh). The name in WORK/req-<n>-<name>.png is the
# method, "-" and the path without its leading "/" ("_" for "/", "Q" for
# "?"); a POST sends WORK/post-body.txt as its body. WORK/resp-<n>.txt holds
# the HTTP status on its first line, then the body; the body alone also goes
# to WORK/body-<n>.txt for the check. Port in WORK/test-peers.json.
#   signal_monitor.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
curl_client_stop_when "${1:-}"
. "$here/free_port.sh"
port=$(free_port)
echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
fetch_automation() {
    local method=${1%%-*} path n body=()
    path=$(printf '%s' "${1#*-}" | tr '_Q' '/?')
    n=$(basename "$2" .tmp)
    n=${n#resp-}
    [ "$method" = POST ] && body=(--data-binary @post-body.txt -H 'Content-Type: application/json')
    status=$(curl -s -S -m 20 -X "$method" "${body[@]}" -o "$3/body" -w '%{http_code}' \
        "http://127.0.0.1:$port/$path") || return
    cp "$3/body" "body-$n.txt"
    { echo "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_automation txt
echo "HTTP port $port"
