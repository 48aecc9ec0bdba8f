#!/bin/bash
# For teams_join.js (in the meeting sandbox of its network namespace, where
# the Teams names are 10.99.0.6): the fake token endpoints
# (meet/teams_fake.py) and the host table the program reads while the
# harness runs (teams-endpoints.json).
#   teams_join.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/remote_priority.sh"
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f teams-fake.pid ] && kill "$(cat teams-fake.pid)" 2>/dev/null
    exit 0
fi
[ -n "${KVN_MEET_DIR:-}" ] || { echo "teams_join.peers.sh: no meeting sandbox (netns word meet)" >&2; exit 1; }
cat >teams-endpoints.json <<JSON
{"consumer": "teams.kavren.test", "enterprise": "teamsorg.kavren.test", "enterpriseAlt": "alt.kavren.test",
 "consumerConversation": "conv.teams.kavren.test", "enterpriseConversation": "conv.teamsorg.kavren.test",
 "push": "push.teams.kavren.test", "relay": "relay.teams.kavren.test"}
JSON
rm -f teams-fake.ready teams-fake.jsonl teams-knobs.json
"${remote[@]}" /usr/bin/python3 "$here/meet/teams_fake.py" "$work" "$KVN_MEET_DIR/server.crt" "$KVN_MEET_DIR/server.key" >teams-fake.out 2>&1 &
echo $! >teams-fake.pid
for _ in $(seq 200); do
    [ -f teams-fake.ready ] && exit 0
    sleep 0.05
done
echo "teams_join.peers.sh: the fake did not start" >&2
cat teams-fake.out >&2
exit 1
