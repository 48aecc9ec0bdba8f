# Sourced by peer scripts: start_http_caller <port> stands for a phone or a
# control desk asking the program's web port: for each request file the
# script writes (WORK/ask-<n>, n from 1: "post <body file>" to
# /automation/macros, "get <query>" to /api, or "path <path>" to that path
# of the web server, "statejson" for /statejson), its status, seconds and
# body go to WORK/answer-<n>. Each is sent 0.3 s after its file appears,
# so that the script's own write is out of the way of what it measures.
# Its process id goes to $dir/caller.pid.
start_http_caller() {
    local port=$1
    (
        renice -n -10 -p "$BASHPID" >/dev/null 2>&1
        n=1
        while :; do
            while [ ! -e "$work/ask-$n" ]; do sleep 0.05; done
            sleep 0.3
            read -r kind what <"$work/ask-$n"
            if [ "$kind" = post ]; then
                curl -s -m 60 -o "$dir/body-$n" -w '%{http_code} %{time_total} ' -H 'Content-Type: application/json' \
                    -H 'Expect:' --data-binary @"$work/$what" "http://127.0.0.1:$port/automation/macros" >"$dir/answer-$n"
            elif [ "$kind" = path ]; then
                curl -s -m 60 -o "$dir/body-$n" -w '%{http_code} %{time_total} ' "http://127.0.0.1:$port/$what" \
                    >"$dir/answer-$n"
            else
                curl -s -m 60 -o "$dir/body-$n" -w '%{http_code} %{time_total} ' "http://127.0.0.1:$port/api?$what" \
                    >"$dir/answer-$n"
            fi
            cat "$dir/body-$n" >>"$dir/answer-$n"
            mv "$dir/answer-$n" "$work/answer-$n"
            n=$((n + 1))
        done
    ) </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/caller.pid"
}
