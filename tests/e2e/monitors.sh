#!/bin/bash
# monitors.sh <n> <watcher> <program...>: splits the X screen side by side
# into n RandR monitors, starts the watcher (when it exists) in the
# background on this display, runs the program and stops the watcher after.
# The program's exit code is this script's.
set -u
count=$1
watcher=$2
shift 2
size=$(xrandr --query | sed -n 's/.*current \([0-9]*\) x \([0-9]*\).*/\1 \2/p' | head -n 1)
read -r width height <<<"$size"
part=$((width / count))
for ((i = 0; i < count; i++)); do
    output=none
    [ "$i" -eq 0 ] && output=screen
    xrandr --setmonitor "KVN-$((i + 1))" "${part}/$((part * 254 / 960))x${height}/$((height * 254 / 960))+$((part * i))+0" "$output" >/dev/null ||
        { echo "monitors.sh: cannot make monitor $((i + 1))" >&2; exit 3; }
done
watcher_pid=
if [ -f "$watcher" ]; then
    bash "$watcher" >watch.log 2>&1 &
    watcher_pid=$!
fi
"$@"
result=$?
if [ -n "$watcher_pid" ]; then
    kill "$watcher_pid" 2>/dev/null
    wait "$watcher_pid" 2>/dev/null
fi
exit $result
