#!/bin/bash
# For scripts.js: free ports for the program's HTTP and TCP servers and curl
# and a TCP client as its callers (curl_client.sh). The name in
# WORK/req-<n>-<name>.png picks the request; WORK/resp-<n>.txt holds the
# HTTP status on its first line, then the body, or the TCP answer line.
# Ports in WORK/test-peers.json.
#   scripts.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    exit 0
fi
. "$here/free_port.sh"
http=$(free_port)
tcp=$(free_port)
while [ "$tcp" = "$http" ]; do tcp=$(free_port); done
echo "{\"http\": $http, \"tcp\": $tcp}" >"$(pwd)/test-peers.json"
call_api() {  # <query> <out> <dir>
    local status
    status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$http/api/?$1") || return
    { echo "$status"; cat "$3/body"; } >"$2"
}
fetch_scripts() {
    case $1 in
    cut) call_api 'Function=ScriptStartDynamic&Value=API.Function(%22Cut%22)' "$2" "$3" ;;
    intro) call_api 'Function=ScriptStart&Value=intro' "$2" "$3" ;;
    missing) call_api 'Function=ScriptStart&Value=x' "$2" "$3" ;;
    loop) call_api 'Function=ScriptStartDynamic&Value=%2F%2F%20js%0Awhile(true)%7B%7D' "$2" "$3" ;;
    stop) call_api 'Function=ScriptStopDynamic' "$2" "$3" ;;
    active)
        python3 - "$tcp" >"$2" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
s.sendall(b"XMLTEXT vmix/active\r\n")
data = b""
# The server greets with a VERSION line first.
while not any(l.startswith(b"XMLTEXT") for l in data.split(b"\r\n")[:-1]):
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
print(next((l for l in data.split(b"\r\n") if l.startswith(b"XMLTEXT")), data).decode())
PY
        ;;
    *) echo "unknown request $1" >&2; return 1 ;;
    esac
}
curl_client_start "$(pwd)" fetch_scripts txt
echo "HTTP port $http, TCP port $tcp"
