#!/bin/bash
# After the program has quit, nothing the second input's script started
# runs: the group and the process that left it ended at quit.
set -u
cd "${WORK:-.}"
[ -s second.txt ] || { echo "custom_forks: second.txt missing" >&2; exit 1; }
read -r group rest <second.txt
failures=0
# Zombies are ended: only their parent's reaper has yet to see them.
left=$(ps -o pid=,stat=,args= -g "$group" | grep -v ' Z' || true)
[ -z "$left" ] || { echo "custom_forks: group $group left after quit: $left" >&2; failures=1; }
for pid in $rest; do
    if ps -o stat= -p "$pid" | grep -qv Z; then
        echo "custom_forks: $pid outlived the program: $(ps -o pid=,stat=,args= -p "$pid")" >&2
        failures=1
    fi
done
exit $failures
