# Sourced by the peer scripts that start one client program beside Kavren:
# its process id in WORK/client.pid, what it prints in WORK/client.log.
#   client_peer_start WORK COMMAND ARGS...   (in the background)
#   client_peer_stop WORK                    (the script's "stop")
client_peer_start() {
    local work=$1
    shift
    "$@" </dev/null >"$work/client.log" 2>&1 &
    echo $! >"$work/client.pid"
}
client_peer_stop() {
    [ -f "$1/client.pid" ] && kill -TERM "$(cat "$1/client.pid")" 2>/dev/null
    rm -f "$1/client.pid"
}
