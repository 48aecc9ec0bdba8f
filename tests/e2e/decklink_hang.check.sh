#!/bin/bash
# After decklink_hang.js: /api answered every time, 99 in 100 within 200 ms,
# while the driver hung; then two more starts in the same boot (the same
# home, so the same hung-boot record): decklink/hang_again.js (no eager
# probe; the list asked for probes again), and decklink/hang_stuck.js on a
# driver stuck in its enumeration, which SIGTERM must end with exit code 0
# at once.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
work=${WORK:?}
cd "$work"
[ -s api-times.txt ] || { echo "no /api answers"; exit 1; }
. "$here/api_poller.sh"
api_p99 api-times.txt 20 || exit 1

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || { echo "no program at $kavren"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no X display for the further starts"; exit 1; }
# start <folder> <rig> <script> [options…]: the program in WORK/<folder>
# with a data folder of its own, in the same home; its process id in $program.
start() {
    local folder=$work/$1 rig=$2 script=$3
    shift 3
    rm -rf "$folder"
    mkdir -p "$folder/data"
    own_ports_settings "$here/settings.json" "$folder/data/settings.json"
    cd "$folder" || exit 1
    KVN_DECKLINK_SIM=$work/$rig "$kavren" --user-data "$folder/data" --eval "$here/decklink/$script" \
        --eval-wait 0 "$@" >output.txt 2>errors.txt &
    program=$!
    cd "$work" || exit 1
}

start again rig-hang.json hang_again.js --snapshot snapshot.png --quit-after-snapshot
wait "$program" || { echo "the second start failed"; cat again/output.txt again/errors.txt; exit 1; }
grep -q "^\[eval\] hang again ok" again/output.txt || { echo "the second start's script failed"; cat again/output.txt; exit 1; }
echo "second start: no eager probe, the list probed again"

start stuck rig-stuck.json hang_stuck.js
for _ in $(seq 200); do
    [ -f stuck/stuck ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
[ -f stuck/stuck ] || { echo "the device thread never got stuck"; cat stuck/output.txt stuck/errors.txt; kill "$program"; exit 1; }
began=$(date +%s%N)
kill -TERM "$program"
wait "$program"
code=$?
ms=$((($(date +%s%N) - began) / 1000000))
echo "SIGTERM with the device thread stuck: exit code $code after $ms ms"
[ "$code" = 0 ] || { cat stuck/output.txt stuck/errors.txt; exit 1; }
((ms < 2000)) || { echo "the program took $ms ms to end"; exit 1; }
