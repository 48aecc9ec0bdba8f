# Each answer of replay_tcp.peers.sh: the TCP line and the HTTP reply say
# the same, and say what the show had at the time.
set -u
fail() { echo "replay_tcp.check: $*" >&2; exit 1; }
expect() {  # n, TCP line, HTTP status, HTTP body
    local resp=resp-$1.txt
    [ -s "$resp" ] || fail "$resp is empty"
    [ "$(sed -n 1p "$resp")" = "$2" ] || fail "$resp: TCP said '$(sed -n 1p "$resp")', not '$2'"
    [ "$(sed -n 2p "$resp")" = "$3" ] || fail "$resp: HTTP status $(sed -n 2p "$resp"), not $3"
    [ "$(tail -n +3 "$resp")" = "$4" ] || fail "$resp: HTTP body '$(tail -n +3 "$resp")', not '$4'"
}
expect 1 "FUNCTION ER No Instant Replay input" 500 "No Instant Replay input"
expect 2 "FUNCTION ER No Instant Replay input" 500 "No Instant Replay input"
expect 3 "FUNCTION ER Function not found: ReplayCutToOutput" 500 "Function not found: ReplayCutToOutput"
expect 4 "FUNCTION OK Completed" 200 "Function completed successfully."
echo "replay_tcp: TCP and HTTP answer alike"
