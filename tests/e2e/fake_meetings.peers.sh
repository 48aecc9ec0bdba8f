#!/bin/bash
# For fake_meetings.js: the fake meetings a person runs by hand, started in
# this run's sandbox as scripts/fake-meetings.sh starts them (its "start"),
# their logs in WORK/meetings; what it printed in WORK/fake-meetings.out.
#   fake_meetings.peers.sh start|stop        (in WORK)
set -u
script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/fake-meetings.sh
case "${1:-}" in
start) bash "$script" start "$(pwd)/meetings" >fake-meetings.out ;;
stop) bash "$script" stop "$(pwd)/meetings" ;;
*) echo "usage: fake_meetings.peers.sh start|stop" >&2; exit 2 ;;
esac
