#!/bin/bash
# For scripts_quit.js: the program ended within 4.5 s of asking to quit,
# judged by the time of quit-now.png against the end of the run (now).
set -u
[ -f quit-now.png ] || { echo "no quit-now.png" >&2; exit 1; }
asked=$(stat -c %.3Y quit-now.png)
now=$(date +%s.%N)
awk -v a="$asked" -v n="$now" 'BEGIN { d = n - a; printf "quit took at most %.2f s\n", d; exit !(d < 4.5) }'
