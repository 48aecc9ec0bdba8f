#!/bin/bash
# After the program has quit, neither child of custom_stop.js runs: the
# stubborn one was killed at its removal, the painting one at quit.
set -u
cd "${WORK:-.}"
failures=0
for file in hung.pid painting.pid; do
    if [ ! -s "$file" ]; then
        echo "custom_stop: $file missing" >&2
        failures=$((failures + 1))
        continue
    fi
    pid=$(cat "$file")
    if ps -o pid=,stat=,args= -p "$pid" | grep -v ' Z' | grep -q stubborn; then
        echo "custom_stop: child $pid ($file) outlived the program: $(ps -o pid=,stat=,args= -p "$pid")" >&2
        failures=$((failures + 1))
    fi
done
leftover=$(pgrep -f -- "$PWD/stubborn" || true)
[ -z "$leftover" ] || { echo "custom_stop: children left: $leftover" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
