#!/usr/bin/env python3
"""Loopback PTZ cameras for ptz.js: three UDP listeners (one raw VISCA, two
VISCA over IP) and a Panasonic HTTP stub. Each writes what it receives to
WORK/cam-<name>.log, one line per datagram in hex or per request line.
Ports are given on the command line; runs until killed."""
import http.server
import select
import socket
import sys
import threading

work = sys.argv[1]
udp_ports = dict(arg.split("=") for arg in sys.argv[2:5])
http_port = int(sys.argv[5])


def log(name, line):
    with open("%s/cam-%s.log" % (work, name), "a") as f:
        f.write(line + "\n")


class Panasonic(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log("panasonic", self.path)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", http_port), Panasonic)
threading.Thread(target=server.serve_forever, daemon=True).start()

sockets = {}
for name, port in udp_ports.items():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", int(port)))
    sockets[s] = name
open("%s/cams-ready" % work, "w").close()
while True:
    ready, _, _ = select.select(list(sockets), [], [])
    for s in ready:
        data = s.recv(2048)
        log(sockets[s], " ".join("%02X" % b for b in data))
