#!/bin/bash
# For scheduler.js: the fake clock's first reading, 2026-06-01 21:00:00 in
# Berlin (hours from midnight, however slowly the program starts), as an
# offset from the real clock in faketime.rc, which libfaketime reads at
# every call; the offset also goes to offset.txt for the script, which
# moves the clock by writing faketime.rc.
set -eu
target=$(date -u -d '2026-06-01 19:00:00' +%s)
offset=$((target - $(date -u +%s)))
echo "$offset" >offset.txt
printf '%+ds\n' "$offset" >faketime.rc
