#!/bin/bash
# For hostile_ptz.js: two Panasonic cameras gone wrong on loopback, an
# endless one (an answer that never ends, as fast as loopback takes it)
# and a slow one (a byte a second). Ports in WORK/test-peers.json.
#   hostile_ptz.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    [ -f "$dir/cameras.pid" ] && kill -KILL "$(cat "$dir/cameras.pid")" 2>/dev/null
    rm -f "$dir/cameras.pid"
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
endless=$(free_port)
slow=$(free_port)
echo "{\"endless\": $endless, \"slow\": $slow}" >"$work/test-peers.json"
python3 - "$endless" "$slow" "$work/requests.txt" </dev/null >/dev/null 2>&1 <<'PY' &
import http.server, sys, threading, time
endless, slow, log = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
class Camera(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def do_GET(self):
        with open(log, "a") as f:
            f.write("%d %s\n" % (self.server.server_port, self.path))
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        try:
            if self.server.server_port == endless:
                chunk = b"p" * 65536
                while True:
                    self.wfile.write(chunk)
            else:
                while True:
                    self.wfile.write(b"p")
                    self.wfile.flush()
                    time.sleep(1)
        except OSError:
            pass
    def log_message(self, *args):
        pass
servers = [http.server.ThreadingHTTPServer(("127.0.0.1", port), Camera) for port in (endless, slow)]
for server in servers[1:]:
    threading.Thread(target=server.serve_forever, daemon=True).start()
servers[0].serve_forever()
PY
echo $! >"$dir/cameras.pid"
for _ in $(seq 50); do
    ss -Htln "sport = :$slow" | grep -q . && break
    sleep 0.1
done
echo "endless camera on $endless, slow camera on $slow"
