#!/bin/bash
# The fake Telemost deployment of the meeting sandbox (netns.sh "meet"),
# for the Telemost e2e scripts' peer scripts:
#   telemost_peers.sh start|stop WORK
# start: telemost_fake.py (the conference API on cloud-api.yandex.ru and
# the media server on goloom.kavren.test, with aiortc as its media end);
# waits until both listen. Logs: telemost-api.jsonl, telemost-ws.jsonl,
# telemost-media.json, telemost-fake.out.
set -u
action=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../remote_priority.sh"
pidfile=$work/telemost-fake.pid
if [ "$action" = stop ]; then
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
    rm -f "$pidfile"
    exit 0
fi
[ -n "${KVN_MEET_DIR:-}" ] || { echo "telemost_peers.sh runs in the meeting sandbox (// netns: meet)" >&2; exit 1; }
"${remote[@]}" /usr/bin/python3 "$here/telemost_fake.py" "$KVN_MEET_DIR/server.crt" "$KVN_MEET_DIR/server.key" "$work" \
    >"$work/telemost-fake.out" 2>&1 </dev/null &
echo $! >"$pidfile"
for _ in $(seq 200); do
    [ -f "$work/telemost-up" ] && (exec 3<>/dev/tcp/10.99.0.3/443) 2>/dev/null && break
    sleep 0.05
done
[ -f "$work/telemost-up" ] || { echo "the Telemost fake did not start: $(tail -5 "$work/telemost-fake.out")" >&2; exit 1; }
echo "the fake Telemost deployment is up"
