#!/bin/bash
# For mtslink_join.js (in the meeting sandbox of its network namespace, where
# mtslink.kavren.test is 10.99.0.7): the fake REST interface
# (meet/mtslink_fake.py). The program takes every address from the link's
# host, so it needs nothing else. MTSLINK_FAKE_MEDIA=1 adds its aiortc media
# server (mtslink_media.peers.sh).
#   mtslink_join.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/remote_priority.sh"
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f mtslink-fake.pid ] && kill "$(cat mtslink-fake.pid)" 2>/dev/null
    exit 0
fi
[ -n "${KVN_MEET_DIR:-}" ] || { echo "mtslink_join.peers.sh: no meeting sandbox (netns word meet)" >&2; exit 1; }
rm -f mtslink-fake.ready mtslink-fake.jsonl mtslink-answers.jsonl mtslink-knobs.json mtslink-media.jsonl
"${remote[@]}" /usr/bin/python3 "$here/meet/mtslink_fake.py" "$work" "$KVN_MEET_DIR/server.crt" "$KVN_MEET_DIR/server.key" \
    ${MTSLINK_FAKE_MEDIA:+--media} >mtslink-fake.out 2>&1 &
echo $! >mtslink-fake.pid
for _ in $(seq 200); do
    [ -f mtslink-fake.ready ] && exit 0
    sleep 0.05
done
echo "mtslink_join.peers.sh: the fake did not start" >&2
cat mtslink-fake.out >&2
exit 1
