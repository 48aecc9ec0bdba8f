# Sourced by the peer scripts whose e2e script asks the program's HTTP
# server for pages while it runs (the script cannot ask itself: the GUI
# thread it runs on answers the request). Each time the script makes
# WORK/req-<n>-<name>.png (n = 1, 2, ...), `<fetch> <name> <out> <dir>`, a
# function of the caller, writes the answer to <out> (failing when curl
# failed; its messages in <dir>/curl.err), and the answer appears as
# WORK/resp-<n>.<extension> ("curl failed <code> <message>" on a failure).
#   curl_client_start <work> <fetch> <extension>     in the background
#   curl_client_stop <work>
# A peer script's "stop": stops the client and ends the script; else nothing.
#   curl_client_stop_when "${1:-}"
curl_client_stop_when() {
    [ "$1" = stop ] || return 0
    curl_client_stop "$(pwd)"
    exit 0
}
# A free port for the program's HTTP server, written to WORK (the current
# folder) as test-peers.json for the script, and set as $port.
#   curl_client_http_port
curl_client_http_port() {
    . "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
    port=$(free_port)
    echo "{\"http\": {\"port\": $port}}" >"$(pwd)/test-peers.json"
}
curl_client_stop() {
    local pid=$1/peers/client.pid
    [ -f "$pid" ] && kill -KILL "$(cat "$pid")" 2>/dev/null
    rm -f "$pid"
}
curl_client_start() {
    local work=$1 fetch=$2 extension=$3
    local dir=$work/peers
    mkdir -p "$dir"
    (
        n=1
        while :; do
            request=$(ls "$work"/req-$n-*.png 2>/dev/null | head -1)
            if [ -z "$request" ]; then
                sleep 0.05
                continue
            fi
            name=${request#"$work/req-$n-"}
            name=${name%.png}
            if ! "$fetch" "$name" "$work/resp-$n.tmp" "$dir" 2>"$dir/curl.err"; then
                echo "curl failed $? $(cat "$dir/curl.err")" >"$work/resp-$n.tmp"
            fi
            mv "$work/resp-$n.tmp" "$work/resp-$n.$extension"
            n=$((n + 1))
        done
    ) </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/client.pid"
}
