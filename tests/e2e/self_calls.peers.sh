#!/bin/bash
# For self_calls.js: free ports for the program's web and TCP servers, a
# password, and the clients of self_calls/client.py, which call from this
# computer as the program's own user and as another account, and from the
# LAN peer's address, once the program answers, and write WORK/client.json.
# Ports, the password and its Basic login in WORK/test-peers.json.
#   self_calls.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
. "$(dirname "${BASH_SOURCE[0]}")/client_peer.sh"
if [ "${1:-}" = stop ]; then
    client_peer_stop "$work"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
read -r web tcp <<<"$(free_ports 2)"
password=s3lf-door
login=$(printf 'admin:%s' "$password" | base64)
echo "{\"web\": $web, \"tcp\": $tcp, \"password\": \"$password\", \"login\": \"$login\"}" >"$work/test-peers.json"
rm -f "$work/client.json"
client_peer_start "$work" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/self_calls/client.py" "$web" "$tcp" "$password" "$work"
echo "web on $web, tcp on $tcp"
