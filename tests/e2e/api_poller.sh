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
# slowest) and, when told, the GUI thread's part of an answer came to no
# more than <gui seconds>: what it ran during the calls less what it runs
# at its pace between them (<file>.gui) over as long, shared among the
# answers. The frame clock's ticks fall into calls and the windows between
# them alike, however busy the machine; an answer made on the GUI thread
# adds its whole making to every call. The stalls it guards against last
# seconds.
api_window() {
    local gui_file=/dev/null
    [ -z "${7:-}" ] || [ "$7" = - ] || gui_file=$1.gui
    [ "$gui_file" = /dev/null ] || [ -s "$gui_file" ] || { echo "no $gui_file" >&2; return 1; }
    paste -d'|' <(sed -n "$2,$3p" "$1") <(sed -n "$2,$3p" "$gui_file") |
        awk -F'|' -v what="$4" -v least="$5" -v most="${6:-0.25}" -v gui="${7:-}" -v p99="${8:-}" '
        { nt = split($1, a, " "); ng = split($2, g, " ") }
        a[1] == "timeout" { timeouts++; next }
        { own = a[nt]; t[++n] = own; if (own > worst) worst = own; if (a[1] > wall) wall = a[1] }
        nt == 3 { timed = 1; if (a[2] > run) run = a[2] }
        nt == 3 && ng == 2 && g[1] != "-" { ran = 1; calls += a[2]; callWall += a[1]; between += g[1]; betweenWall += g[2]; ++paired }
        END {
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
            q = n ? t[int(n * 0.99) > 0 ? int(n * 0.99) : 1] : 0
            part = ran && betweenWall > 0 ? (calls - callWall * between / betweenWall) / paired : 0
            printf "/api %s: %d answers, %d timeouts, p99 %.3f s, worst %.3f s of its own (%.3f s of the wall clock)%s%s\n",
                   what, n, timeouts, q, worst, wall,
                   timed ? sprintf(", GUI thread ran %.4f s at most", run) : "",
                   ran ? sprintf(", %.4f s an answer beyond its pace between calls (%.1f %% of %.3f s)",
                                 part, 100 * between / betweenWall, betweenWall) : ""
            if (n < least) { print "too few /api answers" > "/dev/stderr"; exit 1 }
            if (gui != "" && gui != "-" && !ran) { print "no GUI thread times" > "/dev/stderr"; exit 1 }
            exit !(timeouts == 0 && (most == "-" || worst <= most) && (gui == "" || gui == "-" || part <= gui) &&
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
