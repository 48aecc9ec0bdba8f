#!/bin/bash
# For teams_windows.js: the fake Teams token endpoints and push channel of
# teams_push.js (meet/teams_fake.py), whose pushed roster the windows show.
#   teams_windows.peers.sh start|stop        (in WORK)
exec /bin/bash "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/teams_push.peers.sh" "$@"
