# Sourced by the peer scripts: start_poster <dir> runs, in the background,
# a poster for the script in WORK: each WORK/post-<n>.req the script writes
# ("<url> <file>") is posted with curl (JSON, no Expect), and its answer
# ("<status> <seconds> <body>") lands in WORK/post-<n>.answer; its process
# id goes to <dir>/poster.pid. A certificate is not checked: the call
# server's is its own.
start_poster() {
    local work
    work=$(pwd)
    (
        n=1
        while :; do
            if [ -e "$work/post-$n.req" ]; then
                read -r url file <"$work/post-$n.req"
                curl -s -k -m 30 -o "$work/post-$n.body" -w '%{http_code} %{time_total} ' \
                    -H 'Content-Type: application/json' -H 'Expect:' --data-binary @"$work/$file" "$url" \
                    >"$work/post-$n.tmp"
                cat "$work/post-$n.body" >>"$work/post-$n.tmp"
                mv "$work/post-$n.tmp" "$work/post-$n.answer"
                n=$((n + 1))
            fi
            sleep 0.05
        done
    ) </dev/null >/dev/null 2>&1 &
    echo $! >"$1/poster.pid"
}

# poster_peers start|stop <name>...: all of a peer script whose one peer
# is this poster, run in WORK: "start" puts a free port for each name in
# WORK/test-peers.json ({"<name>": <port>, …}) and starts the poster;
# "stop" ends it.
poster_peers() {
    local dir=$PWD/peers
    mkdir -p "$dir"
    if [ "$1" = stop ]; then
        [ -f "$dir/poster.pid" ] && kill -KILL "$(cat "$dir/poster.pid")" 2>/dev/null
        rm -f "$dir/poster.pid"
        return 0
    fi
    shift
    . "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
    local name ports=""
    for name in "$@"; do
        ports="$ports${ports:+, }\"$name\": $(free_port)"
    done
    echo "{$ports}" >test-peers.json
    start_poster "$dir"
    echo "ports: {$ports}"
}
