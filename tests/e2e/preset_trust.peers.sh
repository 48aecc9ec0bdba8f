#!/bin/bash
# For preset_trust.js: a free port for the web API and a client on
# loopback (preset_trust/api.py) that opens elsewhere.kavr with OpenPreset
# over the API once it answers, tries AllowPresetProcesses there too, and
# writes WORK/api.json. The port in WORK/test-peers.json.
#   preset_trust.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
if [ "${1:-}" = stop ]; then
    [ -f "$work/api.pid" ] && kill -TERM "$(cat "$work/api.pid")" 2>/dev/null
    rm -f "$work/api.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
web=$(free_port)
echo "{\"web\": $web}" >"$work/test-peers.json"
rm -f "$work/api.json"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/preset_trust/api.py" "$web" "$work/elsewhere.kavr" "$work/api.json" \
    </dev/null >"$work/api.log" 2>&1 &
echo $! >"$work/api.pid"
echo "web on $web"
