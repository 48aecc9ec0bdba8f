#!/bin/bash
# For record_one_full.js: the small disk of record_full_disk.peers.sh, and a
# free port for the recorder that serves its take over HTTP, in
# WORK/test-peers.json as "port".
#   record_one_full.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/record_full_disk.peers.sh" "$@" || exit 1
[ "${1:-}" = stop ] && exit 0
. "$here/free_port.sh"
sed -i "s/}\$/, \"port\": $(free_port)}/" test-peers.json
