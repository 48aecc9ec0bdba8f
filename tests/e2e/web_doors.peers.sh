#!/bin/bash
# For web_doors.js: a free port for the program's web server and the
# clients of web_doors/client.sh, which knock from this computer (as the
# program's own user and as another account) and from the LAN peer's
# address once the program answers, and write WORK/client.json. The port
# and the password in WORK/test-peers.json.
#   web_doors.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
password=s3cret-door
echo "{\"web\": $web, \"password\": \"$password\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
client_peer_start "$work" bash "$(dirname "${BASH_SOURCE[0]}")/web_doors/client.sh" "$web" "$password" "$work/client.json"
echo "web on $web"
