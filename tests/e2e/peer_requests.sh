# Sourced by the peer scripts that act when their e2e script asks: the
# script makes WORK/go-<action>.png and waits for WORK/done-<action>.txt.
#   peer_requests_start <handler>   calls `<handler> <action>` once for each
#                                   new request, in the background; its
#                                   process id in peers/control.pid
#   peer_requests_loop <handler>    the same in the foreground (a watcher)
#   peer_answer <action> <text>     writes done-<action>.txt whole
#   peer_again <action>             lets the action be asked again
peer_answer() {
    printf '%s\n' "$2" >"done-$1.tmp"
    mv "done-$1.tmp" "done-$1.txt"
}
peer_again() {
    rm -f "peers/handled-$1" "go-$1.png"
}
peer_requests_loop() {
    local handler=$1 request action
    mkdir -p peers
    while :; do
        for request in go-*.png; do
            [ -f "$request" ] || continue
            action=${request#go-}
            action=${action%.png}
            [ -f "peers/handled-$action" ] && continue
            touch "peers/handled-$action"
            "$handler" "$action"
        done
        sleep 0.02
    done
}
peer_requests_start() {
    (peer_requests_loop "$1") </dev/null >/dev/null 2>&1 &
    echo $! >peers/control.pid
}
