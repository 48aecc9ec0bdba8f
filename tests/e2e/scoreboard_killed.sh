#!/bin/bash
# A running game clock survives a killed program: runs kavren <program> in
# <work> with scoreboard_killed/start.js, kills it (SIGKILL) 2 s after the
# running clock reached last.kavr, starts it again with --open-last, and
# judges from outside: the TCP API's XML (nc) names the Scoreboard, and the
# route's /state (curl) shows the clock still running, short by the time it
# was down.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/killed_take.sh"
. "$here/free_port.sh"
rm -rf "$work"  # kill_take makes it again
kill_take "$kavren" "$work" "$here/scoreboard_killed/start.js" 2 running || exit 1
cd "$work" || exit 1
params=$(jq -c '.state.inputs[] | select(.type == "Scoreboard") | .source.params' data/last.kavr)
base=$(jq -r .clockMs <<<"$params")
started=$(jq -r .clockStartedAt <<<"$params")
[ "$(jq -r .clockRunning <<<"$params")" = true ] || { echo "last.kavr: the clock is not running: $params"; exit 1; }
web=$(free_port)
tcp=$(free_port)
echo "{\"web\": $web, \"tcp\": $tcp}" >ports.json
sleep 2

export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run XDG_DATA_HOME=$work/home/.local/share \
    XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache KVN_AUDIO_BACKEND=null
command=("$kavren" --user-data "$work/data" --open-last --eval "$here/scoreboard_killed/resume.js" --eval-wait 0
    --snapshot snapshot.png --quit-after-snapshot)
[ -z "${DISPLAY:-}" ] && command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
"${command[@]}" >output2.txt 2>errors2.txt &
runner=$!
fail() {
    echo "$1"
    cat output2.txt errors2.txt
    touch judged
    wait "$runner"
    exit 1
}
xml=
for _ in $(seq 1 300); do
    xml=$(printf 'XML\r\nQUIT\r\n' | nc -q 2 127.0.0.1 "$tcp" 2>/dev/null)
    grep -q 'type="Scoreboard"' <<<"$xml" && break
    sleep 0.1
done
grep -q 'type="Scoreboard"' <<<"$xml" || fail "the TCP API's XML names no Scoreboard: ${xml:0:300}"
state() { curl -s -S -f -m 10 "http://127.0.0.1:$web/scoreboard/state" | jq -c .state.clock; }
# Each reading is bracketed by the times before and after its request: a
# busy machine may take a while to answer, and the clock is read somewhere
# inside that span.
before1=$(date +%s%3N)
first=$(state) || fail "no /scoreboard/state"
after1=$(date +%s%3N)
ms=$(jq -r .ms <<<"$first")
echo "saved $base ms at $started, read between $before1 and $after1: shown $first"
[ "$(jq -r .running <<<"$first")" = true ] || fail "the clock does not run after the restart"
awk -v m="$ms" -v b="$base" -v s="$started" -v lo="$before1" -v hi="$after1" \
    'BEGIN { exit !(m > b - (hi - s) - 1000 && m < b - (lo - s) + 1000 && b - m > 3500) }' ||
    fail "the clock did not lose the time it was down"
sleep 1
before2=$(date +%s%3N)
second=$(state) || fail "no second /scoreboard/state"
after2=$(date +%s%3N)
awk -v a="$ms" -v b="$(jq -r .ms <<<"$second")" -v lo=$((before2 - after1)) -v hi=$((after2 - before1)) \
    'BEGIN { d = a - b; exit !(d > lo - 300 && d < hi + 300) }' ||
    fail "the clock did not go on running: $first then $second"
touch judged
wait "$runner" || { cat output2.txt errors2.txt; exit 1; }
echo "the clock survived the killed program"
