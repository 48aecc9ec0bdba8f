#!/bin/bash
# Quits with a Browser input on air, judged from outside:
#   quit_browser.sh <kavren> <work> [runs]
# Each run (20 unless told) starts the program on an animated page of a
# local HTTP server, sends SIGTERM once the page has delivered pictures and
# requires the process to end with code 0 within 5 s of its "Engine
# stopped" line (a web-engine thread once held the end for 20 minutes
# there), with the Last Preset holding the Browser input. One run more
# holds the end for good after the work is saved (the hook "quit.holdEnd"),
# which only the end's watchdog can end, and must say so (within the 60 s
# any run has). The times from
# the signal and from that line to the end are printed for every run.
set -u
kavren=${1:?program}
work=${2:?work folder}
runs=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/program_starts.sh"
fresh_work "$work" www
cp "$here/quit_browser/page.html" www/page.html
failures=0
fail() { echo "quit_browser: run $run: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

serve_pages quit_browser page.html

for run in $(seq 1 "$runs") held; do
    dir=$work/run$run
    mkdir -p "$dir/data"
    own_ports_settings "$here/settings.json" "$dir/data/settings.json"
    echo "http://127.0.0.1:$port/page.html" >"$dir/page-url.txt"
    [ "$run" = held ] && touch "$dir/hold-end"
    start_program "$dir" "$kavren" --eval "$here/quit_browser/shown.js" --eval-wait 0
    if ! wait_logged "$dir" ready; then
        fail "the page was not shown: $(grep "^\[eval\]" "$dir/output.txt") $(tail -3 "$dir/errors.txt")"
        continue
    fi
    signalled=$(now)
    kill -TERM $program
    stopped=
    for _ in $(seq 1 1200); do
        if [ -z "$stopped" ] && grep -qh "Engine stopped" "$dir/output.txt" "$dir/errors.txt" 2>/dev/null; then
            stopped=$(now)
        fi
        kill -0 $program 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 $program 2>/dev/null; then
        fail "no end within 60 s of SIGTERM (Engine stopped: ${stopped:-never})"
        kill -KILL $program
    fi
    wait $program
    status=$?
    ended=$(now)
    [ "$status" = 0 ] || fail "exit code $status"
    if [ -z "$stopped" ]; then
        grep -qh "Engine stopped" "$dir/output.txt" "$dir/errors.txt" "$dir/data/logs/kavren.log" 2>/dev/null ||
            fail "no Engine stopped line"
        stopped=$ended
    fi
    after=$(awk -v a="$stopped" -v b="$ended" 'BEGIN { printf "%.2f", b - a }')
    echo "run $run: ended $(awk -v a="$signalled" -v b="$ended" 'BEGIN { printf "%.2f", b - a }') s after SIGTERM, $after s after Engine stopped"
    # The held run's watchdog starts once the settings are written after
    # that line, which a busy disk may make seconds: it is judged by the
    # watchdog's own line.
    [ "$run" = held ] || awk -v t="$after" 'BEGIN { exit !(t <= 5) }' || fail "ended $after s after Engine stopped"
    grep -q '"type": *"Browser"' "$dir/data/last.kavr" 2>/dev/null || fail "the Last Preset lacks the Browser input"
    held=$(grep -c "ends without waiting for its libraries' clean-up" "$dir/errors.txt")
    if [ "$run" = held ]; then
        ((held == 1)) || fail "the watchdog did not say it ended the held end"
    elif ((held > 0)); then
        echo "run $run: the watchdog ended it"
    fi
done
exit $((failures > 0))
