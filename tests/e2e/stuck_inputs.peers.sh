#!/bin/bash
# For stuck_inputs.js: a free port for the program's HTTP server, a web
# server whose answer never ends, and a judge that asks the program's /api
# every 100 ms from the first answer to the end, writing each call's time
# (or "timeout") to WORK/api-times.txt. Ports in WORK/test-peers.json.
#   stuck_inputs.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in endless poller; do
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
. "$(dirname "${BASH_SOURCE[0]}")/api_poller.sh"
port=$(free_port)
endless=$(free_port)
echo "{\"http\": {\"port\": $port}, \"endless\": {\"port\": $endless}}" >"$work/test-peers.json"
python3 - "$endless" </dev/null >/dev/null 2>&1 <<'PY' &
import http.server, sys
class Endless(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/csv")
        self.end_headers()
        chunk = b"Name\n" + b"a" * 65536
        try:
            while True:
                self.wfile.write(chunk)
        except OSError:
            pass
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Endless).serve_forever()
PY
echo $! >"$dir/endless.pid"
start_api_poller "$port" "$work/api-times.txt"
echo "HTTP port $port, endless answer on $endless"
