#!/bin/bash
# The as-run log of a killed program: runs kavren <program> in <work> with
# asrun_killed/held.js, which leaves the T-bar half way and then adds a
# marker, an overlay and a take, kills it with SIGKILL 8 s later and judges
# the day's CSV file: what came while the T-bar stood is in it (an entry
# waits 5 s at most for the program change the T-bar may still make).
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
. "$here/killed_take.sh"
kill_take "$kavren" "$work" "$here/asrun_killed/held.js" 8 held || exit 1
cd "$work" || exit 1
shopt -s nullglob
files=(data/asrun/asrun-*.csv)
[ "${#files[@]}" -ge 1 ] || { echo "no daily as-run file"; exit 1; }
daily=$(cat "${files[@]}")
echo "$daily"
failures=0
for event in "Marker,.*,held," "Overlay 1 In," "Recording Started,"; do
    grep -q "$event" <<<"$daily" || { echo "the day's file lacks \"$event\""; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] && echo "the killed program's as-run log ok"
exit $((failures > 0))
