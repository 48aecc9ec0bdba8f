# Sourced by the call scripts' peers: starts the aiortc guests
# (call_peers/guests.py) against the program's call port, and stops them.
#   guests_start <work> <address> <port>
#   guests_stop <work>
. "$(dirname "${BASH_SOURCE[0]}")/../remote_priority.sh"
guests_start() {
    mkdir -p "$1/guests"
    "${remote[@]}" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/guests.py" "$1" "$2" "$3" </dev/null >"$1/guests.log" 2>&1 &
    echo $! >"$1/guests.pid"
}
guests_stop() {
    [ -f "$1/guests.pid" ] && kill -TERM "$(cat "$1/guests.pid")" 2>/dev/null
    rm -f "$1/guests.pid"
}
