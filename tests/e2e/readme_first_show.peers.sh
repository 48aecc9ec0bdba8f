#!/bin/bash
# For readme_first_show.js: a free port for the web server of step 6, in
# WORK/test-peers.json.
#   readme_first_show.peers.sh start|stop        (in WORK)
set -u
[ "${1:-}" = stop ] && exit 0
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
printf '{"http": %s}\n' "$(free_port)" >test-peers.json
