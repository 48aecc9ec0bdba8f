#!/bin/bash
# For readme_first_show.js: a free port for the web server of step 6, in
# WORK/test-peers.json, and a browser's stand-in outside the program: once
# the script writes the pages of step 6 into WORK/pages-wanted.txt (one path
# a line), each is fetched from the port until it answers (60 s at most),
# and WORK/pages-got.json holds each path's status line.
#   readme_first_show.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/pages.pid" ] && kill -TERM "$(cat "$work/pages.pid")" 2>/dev/null
    rm -f "$work/pages.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
port=$(free_port)
printf '{"http": %s}\n' "$port" >test-peers.json
rm -f pages-wanted.txt pages-got.json
(
    while [ ! -s "$work/pages-wanted.txt" ]; do sleep 0.1; done
    got="{"
    while IFS= read -r path; do
        status=""
        for _ in $(seq 600); do
            status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "http://127.0.0.1:$port$path")
            [ "$status" = 200 ] && break
            sleep 0.1
        done
        got="$got$([ "$got" = "{" ] || echo ,)\"$path\": \"$status\""
    done <"$work/pages-wanted.txt"
    echo "$got}" >"$work/pages-got.json.part" && mv "$work/pages-got.json.part" "$work/pages-got.json"
) </dev/null >/dev/null 2>&1 &
echo $! >"$work/pages.pid"
