#!/bin/bash
# Judges scheduler.js after the run: the program's log holds each run once.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "scheduler: $*" >&2; failures=$((failures + 1)); }
log=data/logs/kavren.log
[ -f "$log" ] || { echo "scheduler: no $log" >&2; exit 1; }
[ "$(grep -c 'Scheduler: Cut 2 Cam B ran' "$log")" = 1 ] || fail "the Cut is not logged once: $(grep Scheduler: "$log")"
[ "$(grep -c 'Scheduler: Midnight ran' "$log")" = 1 ] || fail "the midnight run is not logged once: $(grep Scheduler: "$log")"
exit $((failures > 0))
