#!/bin/bash
# For teams_push.js: the same fake as teams_join.js (meet/teams_fake.py,
# whose push channel this run drives) with its push logs emptied.
#   teams_push.peers.sh start|stop        (in WORK)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ "${1:-}" = stop ] || rm -f teams-push.jsonl teams-push-cmd.jsonl teams-tokens.txt
exec /bin/bash "$here/teams_join.peers.sh" "$@"
