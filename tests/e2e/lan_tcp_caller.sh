# Sourced by the peer scripts of the runs whose controller on the LAN
# (lan_tcp_caller.py, in the run's network namespace) calls the TCP API:
#   lan_tcp_caller_peer start|stop        (in WORK)
# start reserves the program's web, TCP and OSC ports (WORK/test-peers.json:
# {"web": …, "tcp": …, "osc": …}) and starts the caller; stop ends it.
lan_tcp_caller_peer() {
    local work here
    work=$(pwd)
    here=$(dirname "${BASH_SOURCE[0]}")
    . "$here/client_peer.sh"
    if [ "${1:-}" = stop ]; then
        client_peer_stop "$work"
        return 0
    fi
    . "$here/free_port.sh"
    local web tcp osc
    read -r web tcp osc <<<"$(free_ports 3)"
    echo "{\"web\": $web, \"tcp\": $tcp, \"osc\": $osc}" >"$work/test-peers.json"
    rm -f "$work"/lan-ask-* "$work"/lan-answer-*
    client_peer_start "$work" /usr/bin/python3 "$here/lan_tcp_caller.py" "$tcp" "$work"
    echo "web on $web, tcp on $tcp, osc on $osc; the LAN caller answers lan-ask-<n>"
}
