#!/bin/bash
# Judges stored_caller.js: nothing of the actions stored from elsewhere lies
# outside the recording folder, the window's macro wrote its three files,
# settings.json keeps who stored the macro and the shortcut and no output
# set to start; then the program starts again on the same data folder
# (stored_caller/restart.js), plays them once more, and the same holds.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
cd "$work"
fail() { echo "stored_caller: $*" >&2; exit 1; }
window="elsewhere/window.kavr elsewhere/window.csv home/bin/window.csv"
nothing_else() {
    local found
    found=$(cd "$work" && find elsewhere home/bin -type f | grep -v -e '^elsewhere/window\.' -e '^home/bin/window\.' || true)
    [ -z "$found" ] || fail "$1: written outside the recording folder: $found"
    for file in $window; do [ -f "$file" ] || fail "$1: the window's macro did not write $file"; done
}
nothing_else "the first start"
jq -e '(.ext.macros.macros[] | select(.name == "m3") | .storedBy) == {"way": "web page", "peer": "10.77.0.2"}
       and (.shortcuts[] | select(.key == "F9") | .storedBy) == {"way": "TCP", "peer": "10.77.0.2"}
       and ((.ext.macros.macros[] | select(.name == "mw")) | has("storedBy") | not)
       and .options.startFullscreen == false and .options.startExternal == false and .options.startSrt == false' \
    data/settings.json >/dev/null || fail "settings.json does not keep who stored them, or starts an output"
jq -e '.state.inputs[1].triggers[0].storedBy == {"way": "TCP", "peer": "10.77.0.2"}' saved.kavr >/dev/null ||
    fail "the saved show does not keep who stored its trigger"
rm -f recordings/m3.kavr recordings/f8.kavr recordings/trigger.kavr recordings/event.kavr recordings/script.kavr \
    recordings/window.kavr $window
kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || fail "no program at $kavren"
timeout 200 "$kavren" --user-data "$work/data" --eval "$here/stored_caller/restart.js" --eval-wait 0 \
    --snapshot restart.png --quit-after-snapshot >restart.out 2>restart.err ||
    { cat restart.out restart.err >&2; fail "the second start failed"; }
grep -q "^\[eval\] restart ok" restart.out || { cat restart.out >&2; fail "the second start's script failed"; }
nothing_else "the second start"
echo "the actions stored from elsewhere wrote nothing outside, before and after a restart"
