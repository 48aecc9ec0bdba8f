#!/bin/bash
# For shortcuts.js and sendkeys.js: a free port for the program's HTTP
# server (WORK/test-peers.json) and curl calling its /api (curl_client.sh):
# a request named "<Function>~<Value>" gets "<HTTP status> <body>".
#   shortcuts.peers.sh start|stop        (in WORK)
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
call_api() {
    local function=${1%%~*} value=${1#*~} status
    status=$(curl -s -S -m 20 -G -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$port/api/" \
        --data-urlencode "Function=$function" --data-urlencode "Value=$value") || return
    { printf '%s ' "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$(pwd)" call_api txt
