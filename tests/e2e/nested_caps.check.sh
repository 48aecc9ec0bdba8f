#!/bin/bash
# After nested_caps.js: /api, asked every 100 ms by the peer through the
# refused opens and after them, answered every time within 100 ms of the
# program's own time; then two more starts with the run's last.kavr: one
# with --open-last (nested_caps/next_start.js) finds the good show, and
# one reading the large preset within the caps (quit_while_open.js) ends
# with exit code 0 within 5 s of SIGTERM, its last.kavr still readable.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
rm -f triggers.vmix positions.vmix overlay.vmix playlists.vmix nested.config triggers.kavr
[ -s open-window.txt ] || { echo "nested_caps: the script did not reach its window" >&2; exit 1; }
. "$here/api_poller.sh"
read -r from to <open-window.txt
api_window api-times.txt "$from" "$to" "while nested documents were refused" 5 0.1 || exit 1

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || { echo "no program at $kavren"; exit 1; }
# start <folder> <script> [options…]: the program in WORK/<folder> with a
# copy of this run's data folder; its process id in $program.
start() {
    local folder=$work/$1 script=$2
    shift 2
    rm -rf "$folder"
    mkdir -p "$folder"
    cp -r "$work/data" "$folder/data"
    cd "$folder" || exit 1
    "$kavren" --user-data "$folder/data" --eval "$here/nested_caps/$script" --eval-wait 0 "$@" >output.txt 2>errors.txt &
    program=$!
    cd "$work" || exit 1
}

start next next_start.js --open-last --snapshot snapshot.png --quit-after-snapshot
wait "$program" || { echo "the next start failed"; cat next/output.txt next/errors.txt; exit 1; }
grep -q "^\[eval\] next start ok" next/output.txt || { echo "the next start's script failed"; cat next/output.txt; exit 1; }
echo "next start: the good show from last.kavr"

printf '%s' "$work/wide.vmix" >wide-path.txt
start quit quit_while_open.js
# SIGTERM while the read is under way: it takes more than a second, and the
# script's call starts it at once.
for _ in $(seq 600); do
    kill -0 "$program" 2>/dev/null || break
    [ -e quit/opening ] && break
    sleep 0.05
done
sleep 0.3
grep -q "^\[eval\]" quit/output.txt && { echo "the open ended before the signal"; cat quit/output.txt; exit 1; }
began=$(date +%s%N)
kill -TERM "$program"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$program" 2>/dev/null; then
    echo "still running 5 s after SIGTERM during the open"
    kill -KILL "$program"
    exit 1
fi
wait "$program"
code=$?
echo "SIGTERM during the open: exit code $code after $((($(date +%s%N) - began) / 1000000)) ms"
[ "$code" = 0 ] || { cat quit/output.txt quit/errors.txt; exit 1; }
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' quit/data/last.kavr ||
    { echo "last.kavr after the quit is not readable"; exit 1; }
