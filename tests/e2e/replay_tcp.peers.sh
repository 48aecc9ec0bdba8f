#!/bin/bash
# For replay_tcp.js: free ports for the program's HTTP and TCP APIs and a
# client that asks both for the same function (curl_client.sh). For
# WORK/req-<n>-<name>.png it runs
#   printf 'FUNCTION <name>\r\n' | nc -q1 127.0.0.1 <tcp port>
#   curl 'http://127.0.0.1:<http port>/api?Function=<name>'
# and WORK/resp-<n>.txt holds the TCP answer line (after the greeting), the
# HTTP status, then the HTTP body. Ports in WORK/test-peers.json.
#   replay_tcp.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
curl_client_stop_when "${1:-}"
. "$here/free_port.sh"
http=$(free_port)
tcp=$(free_port)
while [ "$tcp" = "$http" ]; do tcp=$(free_port); done
printf '{"http": {"port": %s}, "tcp": %s}\n' "$http" "$tcp" >"$(pwd)/test-peers.json"
ask_both() {
    local port
    for port in "$http" "$tcp"; do
        for _ in $(seq 1 300); do ss -Htln "sport = :$port" | grep -q . && break; sleep 0.05; done
    done
    printf 'FUNCTION %s\r\n' "$1" | nc -q1 127.0.0.1 "$tcp" >"$3/tcp" || return
    curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$http/api?Function=$1" >"$3/status" || return
    { sed -n 2p "$3/tcp" | tr -d '\r'; cat "$3/status"; echo; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" ask_both txt
