#!/bin/bash
# For vmix_settings.js and vmix_settings_compound.js: free ports for the
# program's HTTP and TCP servers (WORK/test-peers.json) and curl calling its
# /api (curl_client.sh): a request named "<Function>~<file>" calls the
# function with Value WORK/<file> and gets "<HTTP status> <body>";
# "GET~<page>" gets the page itself (statejson) the same way.
#   vmix_settings.peers.sh start|stop        (in WORK)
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
work=$(pwd)
call_api() {  # <Function>~<file> <out> <dir>
    local function=${1%%~*} file=${1#*~} status
    if [ "$function" = GET ]; then
        status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$http/$file") || return
        { printf '%s ' "$status"; cat "$3/body"; } >"$2"
        return
    fi
    status=$(curl -s -S -m 20 -G -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$http/api/" \
        --data-urlencode "Function=$function" --data-urlencode "Value=$work/$file") || return
    { printf '%s ' "$status"; cat "$3/body"; } >"$2"
}
curl_client_start "$work" call_api txt
echo "HTTP port $http, TCP port $tcp"
