#!/bin/bash
# For rundown.js: a free port for the program's HTTP server and curl as its
# client (curl_client.sh). The name in WORK/req-<n>-<name>.png is the
# method, "-" and the path without its leading "/" ("_" for "/", "Q" for
# "?"): "POST-rundown_addtimeQVALUE=1,5"; a POST sends WORK/post-body.txt as
# its body when there is one. WORK/resp-<n>.txt holds the HTTP
# status on its first line, the Content-Type on its second, then the body;
# the body alone also goes to WORK/body-<n>.json. Port in
# WORK/test-peers.json.
#   rundown.peers.sh start|stop        (in WORK)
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
fetch_rundown() {
    local method=${1%%-*} path n
    path=$(printf '%s' "${1#*-}" | tr '_Q' '/?')
    n=$(basename "$2" .tmp)
    n=${n#resp-}
    local body=()
    [ "$method" = POST ] && [ -f post-body.txt ] && body=(--data-binary @post-body.txt)
    status=$(curl -s -S -m 20 -X "$method" "${body[@]}" -D "$3/head" -o "$3/body" -w '%{http_code}' \
        "http://127.0.0.1:$port/$path") || return
    cp "$3/body" "body-$n.json"
    { echo "$status"; grep -i '^content-type:' "$3/head" | head -1 | sed 's/^[^:]*: *//' | tr -d '\r'; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" fetch_rundown txt
echo "HTTP port $port"
