#!/bin/sh
# Runs a test program on an X server of its own: tests that need the
# keyboard focus lose it to other test programs showing windows on a shared
# display. -displayfd lets the server pick a free number, so parallel runs
# never race for one.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/kvn-display.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/number" </dev/null >"$dir/log" 2>&1 &
server=$!
number=""
# The server writes its number once it listens; a ceiling, not a wait.
i=0
while [ $i -lt 600 ] && [ -z "$number" ]; do
    kill -0 $server 2>/dev/null || break
    number=$(tr -dc 0-9 <"$dir/number")
    [ -n "$number" ] || sleep 0.1
    i=$((i + 1))
done
if [ -z "$number" ]; then
    echo "own_display.sh: Xvfb did not start: $(cat "$dir/log")" >&2
    kill $server 2>/dev/null
    rm -rf "$dir"
    exit 1
fi
DISPLAY=:$number "$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$dir"
exit $status
