#!/bin/bash
# For save_failures.js: a free port for the program's web server
# (WORK/test-peers.json) and a client that answers the script's requests
# (curl_client.sh): "api" is curl's GET /api ("<HTTP status> <body>"),
# "lock" and "unlock" make the data folder unwritable and writable again
# (immutable for root, whom permissions do not hold back). Stopping leaves
# every folder writable.
#   save_failures.peers.sh start|stop        (in WORK)
set -u
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/curl_client.sh"
# unwritable on|off <folder>
unwritable() {
    if [ "$(id -u)" = 0 ]; then
        if [ "$1" = on ]; then chattr +i "$2"; else chattr -i "$2"; fi
    elif [ "$1" = on ]; then
        chmod a-w "$2"
    else
        chmod u+w "$2"
    fi
}
if [ "${1:-}" = stop ]; then
    curl_client_stop "$(pwd)"
    for folder in data locked; do [ -d "$folder" ] && unwritable off "$folder" 2>/dev/null; done
    exit 0
fi
curl_client_http_port
answer() {
    case $1 in
    api)
        local status
        status=$(curl -s -S -m 20 -o "$3/body" -w '%{http_code}' "http://127.0.0.1:$port/api") || return
        { printf '%s ' "$status"; cat "$3/body"; } >"$2"
        ;;
    lock) unwritable on data && echo locked >"$2" ;;
    unlock) unwritable off data && echo unlocked >"$2" ;;
    esac
}
curl_client_start "$(pwd)" answer txt
