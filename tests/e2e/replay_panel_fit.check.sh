#!/bin/bash
# After replay_panel_fit.js, which quit with its Replay page open: the
# program again on the same data folder and display with plain.kavr, a
# show without a Replay input (replay_panel_fit/restart.js).
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
fail() { echo "replay_panel_fit: $*" >&2; exit 1; }
grep -qx 'bottomPanel=Replay' "$XDG_CONFIG_HOME/Kavren/layout.ini" ||
    fail "the first run did not leave its Replay page open: $(cat "$XDG_CONFIG_HOME/Kavren/layout.ini")"
kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || fail "no program at $kavren"
timeout 120 "$kavren" --user-data "$work/data" --eval "$here/replay_panel_fit/restart.js" --eval-wait 0 \
    --snapshot restart.png --quit-after-snapshot "$work/plain.kavr" >restart.out 2>restart.err ||
    { cat restart.out restart.err >&2; fail "the second run failed"; }
grep -q '^\[eval\] restart ok' restart.out || { cat restart.out >&2; fail "the second run's script failed"; }
echo "a restart into a show without a Replay input shows no Replay page"
