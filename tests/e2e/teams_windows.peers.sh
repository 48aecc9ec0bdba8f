#!/bin/bash
# For teams_windows.js: the Teams fake with its call media (meet/teams_fake.py,
# meet/teams_media.py), whose lobby, admission and roster the windows show.
#   teams_windows.peers.sh start|stop        (in WORK)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ "${1:-}" = stop ] || rm -f teams-push.jsonl teams-push-cmd.jsonl teams-tokens.txt teams-mcp.jsonl
exec /bin/bash "$here/teams_join.peers.sh" "$@"
