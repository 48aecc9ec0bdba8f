#!/bin/bash
# Judges scheduler.js after the run: the program's log holds each run once,
# stamped within 300 ms after the time the script logged as due.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "scheduler: $*" >&2; failures=$((failures + 1)); }
log=data/logs/kavren.log
[ -f "$log" ] || { echo "scheduler: no $log" >&2; exit 1; }
[ "$(grep -c 'Scheduler: Cut 2 Cam B ran' "$log")" = 1 ] || fail "the Cut is not logged once: $(grep Scheduler: "$log")"
[ "$(grep -c 'Scheduler: Midnight ran' "$log")" = 1 ] || fail "the midnight run is not logged once: $(grep Scheduler: "$log")"

# Milliseconds since the day's start of "HH:MM:SS[.mmm]".
day_ms() {
    local t=$1 ms=0
    [[ $t == *.* ]] && ms=$((10#${t#*.}))
    t=${t%%.*}
    echo $(((10#${t:0:2} * 3600 + 10#${t:3:2} * 60 + 10#${t:6:2}) * 1000 + ms))
}
# "[log] scheduler-due <label> HH:MM:SS" against "<date>THH:MM:SS.mmm info
# Scheduler: <label> ran"; a run past midnight is one day on.
while read -r _ _ label; do
    due=${label##* }
    label=${label% *}
    stamp=$(grep -F "Scheduler: $label ran" "$log" | head -1 | cut -d' ' -f1)
    [ -n "$stamp" ] || continue
    late=$(($(day_ms "${stamp#*T}") - $(day_ms "$due")))
    [ "$late" -lt -43200000 ] && late=$((late + 86400000))
    echo "scheduler: $label ran $late ms after $due"
    { [ "$late" -ge 0 ] && [ "$late" -le 300 ]; } || fail "$label ran $late ms after $due ($stamp)"
done < <(grep '^\[log\] scheduler-due ' output.txt)
[ "$(grep -c '^\[log\] scheduler-due ' output.txt)" = 2 ] || fail "the script did not log both times due"
exit $((failures > 0))
