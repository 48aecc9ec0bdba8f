#!/bin/bash
# For teams_return.js: teams_join.peers.sh's fake service with its call
# media (meet/teams_media.py), whose main leg records what aiortc decodes
# of the program's return (the "record" knob: WORK/teams-return.mkv and
# WORK/teams-return.jsonl).
#   teams_return.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ "${1:-}" = stop ]; then
    exec bash "$here/teams_join.peers.sh" stop
fi
rm -f teams-push.jsonl teams-push-cmd.jsonl teams-tokens.txt teams-mcp.jsonl teams-return.mkv teams-return.jsonl
exec bash "$here/teams_join.peers.sh" start
