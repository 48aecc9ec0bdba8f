# Sourced by the peer scripts of the network video inputs: publishers of the
# stand-in runtimes (kvn-netvideo-sim, named by KVN_NETSIM_CLI, meeting in
# KVN_NETSIM_DIR as the program does). Each prints what receivers send back
# in WORK/pub-<id>.out; its process id is in WORK/peers/pub-<id>.pid. A
# publisher stands for a camera on the network, which this machine's load
# does not slow: it runs ten nice levels up where that is allowed.
#   netsim_publish <id> <publish arguments...>   starts one, once it publishes
#   netsim_stop <id>                             ends one
#   netsim_stop_all
. "$(dirname "${BASH_SOURCE[0]}")/remote_priority.sh"
netsim_publish() {
    local id=$1
    shift
    mkdir -p peers
    local cli=${KVN_NETSIM_CLI:?KVN_NETSIM_CLI names kvn-netvideo-sim}
    "${remote[@]}" "$cli" publish "$@" >"pub-$id.out" 2>&1 &
    echo $! >"peers/pub-$id.pid"
    for _ in $(seq 200); do
        grep -q '^publishing ' "pub-$id.out" 2>/dev/null && return 0
        kill -0 "$(cat "peers/pub-$id.pid")" 2>/dev/null || break
        sleep 0.05
    done
    echo "publisher $id did not start: $(cat "pub-$id.out")" >&2
    return 1
}
netsim_stop() {
    local pid=peers/pub-$1.pid
    if [ -f "$pid" ]; then
        kill "$(cat "$pid")" 2>/dev/null
        for _ in $(seq 100); do
            kill -0 "$(cat "$pid")" 2>/dev/null || break
            sleep 0.05
        done
        rm -f "$pid"
    fi
}
netsim_stop_all() {
    local pid
    for pid in peers/pub-*.pid; do
        [ -f "$pid" ] || continue
        pid=${pid#peers/pub-}
        netsim_stop "${pid%.pid}"
    done
}
