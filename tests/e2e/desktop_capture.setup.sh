#!/bin/bash
# Windows of another program on the private display (peer "desktop"), each
# steered by files the script makes with kvn.hook("snapshotPng", ...).
set -eu
target=${KVN_WINDOW_TARGET:?the e2e runner sets KVN_WINDOW_TARGET}
start() {
    setsid "$target" "$@" </dev/null >>"$WORK/targets.log" 2>&1 &
    echo "$!" >>"$WORK/peers/pids"
}
long="Forty-nine characters of title before the rest ..0123456789012345678901"
# The window to capture: it goes away once close.png exists.
start --label KvnTarget --quit-on "$WORK/close.png"
# Then the same program again, first under another title.
start_second() {
    while [ ! -e "$WORK/start2.png" ]; do sleep 0.05; done
    exec "$target" --label "Another Title" --retitle-on "$WORK/retitle.png" --new-label KvnTarget \
        --fullscreen-on "$WORK/fullscreen.png"
}
export -f start_second
export WORK target
setsid bash -c start_second </dev/null >>"$WORK/targets.log" 2>&1 &
echo "$!" >>"$WORK/peers/pids"
# Never listed: under 40 x 40. Listed with their labels as they are.
start --label Tiny --size 30x30 --color "#00ff00"
start --label "Rock & Roll" --size 200x100 --color "#0000ff"
start --label "$long" --size 200x100 --color "#0000ff"
[ ${#long} -eq 71 ] || { echo "the long title has ${#long} characters"; exit 1; }
for i in $(seq 300); do
    count=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x || true)
    [ "$count" -ge 4 ] && exit 0
    sleep 0.1
done
echo "the windows did not appear: $(xprop -root _NET_CLIENT_LIST)"
exit 1
