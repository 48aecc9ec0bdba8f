# Sourced by the peer scripts: start_api_poller <port> <file> asks the
# program's /api on <port> every 100 ms from its first answer on, writing
# each call's time in seconds (or "timeout" past 2 s) as a line of <file>,
# in the background; its process id goes to $dir/poller.pid.
start_api_poller() {
    local url=http://127.0.0.1:$1/api file=$2
    (
        answered=0
        while :; do
            result=$(curl -s -o /dev/null -m 2 -w '%{http_code} %{time_total}' "$url")
            code=$?
            if [ "$code" = 0 ] && [ "${result%% *}" = 200 ]; then
                answered=1
                echo "${result#* }" >>"$file"
            elif [ "$code" = 28 ] && [ "$answered" = 1 ]; then
                echo timeout >>"$file"
            fi
            sleep 0.1
        done
    ) </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/poller.pid"
}

# api_p99 <file> <least answers>: prints the answer times' summary; fails
# unless every call was answered and 99 in 100 within 200 ms.
api_p99() {
    awk -v least="$2" '
        $1 == "timeout" { timeouts++; next }
        { t[++n] = $1 }
        END {
            if (n < least) { print "only " n " /api answers" > "/dev/stderr"; exit 1 }
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
            p99 = t[int(n * 0.99) > 0 ? int(n * 0.99) : 1]
            printf "/api: %d answers, %d timeouts, p99 %.3f s, worst %.3f s\n", n, timeouts, p99, t[n]
            exit !(timeouts == 0 && p99 <= 0.2)
        }' "$1"
}
