#!/bin/bash
# For nettest.js: two speed-test stand-ins on free loopback ports, "a" in
# the place of the Yandex probe list and its probes, "b" in the place of
# Cloudflare ("/__down", "/__up"), named to the program by
# WORK/endpoints.json (KVN_NETTEST_ENDPOINTS). "a" answers its probe list
# once and 404 after that. Each writes its access log, one line per
# request, "<METHOD> <path> <body bytes> <transfers running that way>" (an upload
# also "START <path> <announced bytes> <transfers running>" when it
# begins), to WORK/stub-a.log and WORK/stub-b.log. Transfers go at a few
# MB/s, so that each connection is seen.
#   nettest.peers.sh start|stop        (in WORK)
set -u
work=$(pwd)
dir=$work/peers
mkdir -p "$dir"
if [ "${1:-}" = stop ]; then
    for name in a b; do
        [ -f "$dir/$name.pid" ] && kill -KILL "$(cat "$dir/$name.pid")" 2>/dev/null
        rm -f "$dir/$name.pid"
    done
    exit 0
fi
. "$(dirname "${BASH_SOURCE[0]}")/free_port.sh"
a=$(free_port)
b=$(free_port)
while [ "$b" = "$a" ]; do b=$(free_port); done
cat >"$work/endpoints.json" <<JSON
{"probes": "http://127.0.0.1:$a/internet/api/v0/get-probes", "cloudflare": "http://127.0.0.1:$b"}
JSON
rm -f "$work/stub-a.log" "$work/stub-b.log"
start_stub() { # name port
    python3 - "$2" "$work/stub-$1.log" </dev/null >/dev/null 2>>"$dir/$1.err" <<'PY' &
import http.server, sys, threading, time
port, log_path = int(sys.argv[1]), sys.argv[2]
base = "http://127.0.0.1:%d" % port
probes = ('{"latency":{"probes":[{"url":"%s/ping?timeout=1"},{"url":"%s/ping"}]},'
          '"download":{"probes":[{"url":"%s/probes/50mb"}]},'
          '"upload":{"probes":[{"url":"%s/upload?size=1000"}]}}' % (base, base, base, base)).encode()
lock = threading.Lock()
state = {"lists": 0, "down": 0, "up": 0}  # transfers running, by direction

def log(line):
    with lock, open(log_path, "a") as f:
        f.write(line + "\n")

class Stub(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def endless(self):
        # 3 MB/s until the client hangs up: one connection per transfer.
        self.send_response(200)
        self.send_header("Content-Length", str(50 * 1000 * 1000))
        self.end_headers()
        chunk = b"0" * 65536
        try:
            for _ in range(763):
                self.wfile.write(chunk)
                time.sleep(0.02)
        except OSError:
            pass

    def transfer(self, kind, run):
        with lock:
            state[kind] += 1
            running = state[kind]
        try:
            return run(running)
        finally:
            with lock:
                state[kind] -= 1

    def do_GET(self):
        path = self.path
        if path.startswith("/internet/api/v0/get-probes"):
            with lock:
                state["lists"] += 1
                first = state["lists"] == 1
            log("GET %s 0 0" % path)
            self.answer(200, probes) if first else self.answer(404, b"gone")
        elif path.startswith("/probes/") or path.startswith("/__down?bytes=25000000"):
            self.transfer("down", lambda running: (log("GET %s 0 %d" % (path, running)), self.endless()))
        else:  # /ping, /__down?bytes=0
            log("GET %s 0 0" % path)
            self.answer(200)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        def run(running):
            log("START %s %d %d" % (self.path, length, running))
            got = 0
            while got < length:
                data = self.rfile.read(min(1 << 20, length - got))
                if not data:
                    break
                got += len(data)
                time.sleep(0.05)
            log("POST %s %d %d" % (self.path, got, running))
            return got == length
        # Answered once no longer counted: the client may start its next
        # upload the moment it reads the answer.
        if self.transfer("up", run):
            self.answer(200)

    def log_message(self, *args):
        pass

http.server.ThreadingHTTPServer(("127.0.0.1", port), Stub).serve_forever()
PY
    echo $! >"$dir/$1.pid"
}
start_stub a "$a"
start_stub b "$b"
for port in "$a" "$b"; do
    for _ in $(seq 100); do
        ss -Htln "sport = :$port" | grep -q . && break
        sleep 0.05
    done
done
echo "speed-test stubs on $a and $b"
