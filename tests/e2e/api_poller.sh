# Sourced by the peer scripts: start_api_poller <port> <file> [<pid file>
# [<marks file>]] asks the program's /api on <port> every 100 ms from its
# first answer on (api_poller.py, in the background; its process id in
# $dir/poller.pid), each call's time in seconds (or "timeout" past 2 s) a
# line of <file>. Once <pid file> holds the program's process id, each
# line also has what the program's GUI thread ran on a processor during
# the call and the time less what the threads that answered (the
# program's HTTP workers and the poller) waited for one meanwhile: on a
# loaded machine that share is the scheduler's, while a wait for the GUI
# thread counts in full. The poller stands for a phone or another
# machine: it runs ten nice levels up where that is allowed, as the
# remote peers do (remote_priority.sh).
start_api_poller() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/api_poller.py" "$1" "$2" "${3:-}" "${4:-}" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/poller.pid"
}

# api_p99 <file> <least answers>: prints the answer times' summary; fails
# unless every call was answered and 99 in 100 within 200 ms (of the
# program's own time, where a line has it).
api_p99() {
    awk -v least="$2" '
        $1 == "timeout" { timeouts++; next }
        { t[++n] = $NF; if ($1 > worst) worst = $1; if (NF > 1) own = 1 }
        END {
            if (n < least) { print "only " n " /api answers" > "/dev/stderr"; exit 1 }
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
            p99 = t[int(n * 0.99) > 0 ? int(n * 0.99) : 1]
            printf "/api: %d answers, %d timeouts, p99 %.3f s, worst %.3f s%s\n", n, timeouts, p99, t[n],
                   own ? sprintf(" of its own (%.3f s of the wall clock)", worst) : ""
            exit !(timeouts == 0 && p99 <= 0.2)
        }' "$1"
}

# api_window <file> <from> <to> <what> <least> [<seconds>] [<gui seconds>]
# [<p99 seconds>]: the answers on lines <from>..<to> of <file> (a part of
# the run the script marked); prints their summary and fails unless there
# are <least> of them, none timed out, each came within <seconds> (0.25
# unless told; "-" for that) of the program's own time, when told 99 in
# 100 within <p99 seconds> (with fewer than 100 answers, all but the
# slowest) and, when told, the GUI thread ran no more than <gui seconds>
# during each (the frame clock's ticks meanwhile and whatever of the
# answer is made there). The stalls it guards against last seconds.
api_window() {
    sed -n "$2,$3p" "$1" | awk -v what="$4" -v least="$5" -v most="${6:-0.25}" -v gui="${7:-}" -v p99="${8:-}" '
        $1 == "timeout" { timeouts++; next }
        { t[++n] = $NF; if ($NF > worst) worst = $NF; if ($1 > wall) wall = $1 }
        NF == 3 { ran = 1; if ($2 > run) run = $2 }
        END {
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
            q = n ? t[int(n * 0.99) > 0 ? int(n * 0.99) : 1] : 0
            printf "/api %s: %d answers, %d timeouts, p99 %.3f s, worst %.3f s of its own (%.3f s of the wall clock)%s\n",
                   what, n, timeouts, q, worst, wall, ran ? sprintf(", GUI thread ran %.4f s at most", run) : ""
            if (n < least) { print "too few /api answers" > "/dev/stderr"; exit 1 }
            if (gui != "" && gui != "-" && !ran) { print "no GUI thread times" > "/dev/stderr"; exit 1 }
            exit !(timeouts == 0 && (most == "-" || worst <= most) && (gui == "" || gui == "-" || run <= gui) &&
                   (p99 == "" || q <= p99))
        }'
}

# api_poller_peers start|stop [<pid file>]: all of a peer script whose one
# peer is this judge, run in WORK: "start" puts a free port for the
# program's HTTP server in WORK/test-peers.json and starts asking it
# (WORK/api-times.txt); "stop" ends the asking.
api_poller_peers() {
    local work dir
    work=$(pwd)
    dir=$work/peers
    mkdir -p "$dir"
    if [ "$1" = stop ]; then
        [ -f "$dir/poller.pid" ] && kill -KILL "$(cat "$dir/poller.pid")" 2>/dev/null
        rm -f "$dir/poller.pid"
        return 0
    fi
    . "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
    local port
    port=$(free_port)
    echo "{\"http\": {\"port\": $port}}" >"$work/test-peers.json"
    start_api_poller "$port" "$work/api-times.txt" "${2:-}"
    echo "HTTP port $port"
}

# busy_api_poller_peers start|stop [<marks file>]: the peers of a script
# whose program runs on two cores beside a CPU hog (busy_two_cores.sh,
# from WORK/load-start on) while this judge asks its /api
# (WORK/api-times.txt, with the program's own time once the script wrote
# WORK/program-pid.txt, and the marks file when told), run in WORK. Port
# and cores in WORK/test-peers.json.
busy_api_poller_peers() {
    local here work dir cores port
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    work=$(pwd)
    dir=$work/peers
    if [ "$1" = stop ]; then
        api_poller_peers stop
        bash "$here/busy_two_cores.sh" stop
        return
    fi
    bash "$here/busy_two_cores.sh" start || return 1
    cores=$(sed 's/.*"cores": "\([^"]*\)".*/\1/' "$work/test-peers.json")
    . "$here/free_port.sh"
    port=$(free_port)
    echo "{\"http\": {\"port\": $port}, \"cores\": \"$cores\"}" >"$work/test-peers.json"
    start_api_poller "$port" "$work/api-times.txt" "$work/program-pid.txt" "${2:-}"
    echo "HTTP port $port"
}
