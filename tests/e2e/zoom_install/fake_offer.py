#!/usr/bin/python3
# The Kavren server's plug-in offer, faked for zoom_install.js (run by
# zoom_install.peers.sh):  fake_offer.py WORK PORT PACKAGE
# POST /api/v1/update answers what WORK/offer.json asks for, signed with a
# key of its own whose public half is WORK/update-key.pem:
#   {"version", "name", "serve": "good" | "short" | "digest", "sign":
#    "good" | "none" | "wrong"}
# The offer's url is /pkg/<serve>: the package, one byte short, or with its
# last byte changed; its size and SHA-256 are always the package's.
import base64
import hashlib
import http.server
import json
import os
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

work, port, package = sys.argv[1], int(sys.argv[2]), sys.argv[3]
key = Ed25519PrivateKey.generate()
other = Ed25519PrivateKey.generate()
with open(os.path.join(work, "update-key.pem"), "wb") as f:
    f.write(key.public_key().public_bytes(serialization.Encoding.PEM,
                                          serialization.PublicFormat.SubjectPublicKeyInfo))
with open(package, "rb") as f:
    body = f.read()
bodies = {"good": body, "short": body[:-1], "digest": body[:-1] + bytes([body[-1] ^ 1])}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, data, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path != "/api/v1/update":
            return self.send(404, b"")
        with open(os.path.join(work, "offer.json")) as f:
            want = json.load(f)
        offer = {"plugins": {"zoom": {"version": want["version"], "linux-x64": {
            "url": "http://127.0.0.1:%d/pkg/%s" % (port, want.get("serve", "good")),
            "sha256": hashlib.sha256(body).hexdigest().upper(), "size": len(body),
            "name": want["name"]}}}}
        data = json.dumps(offer).encode()
        signer = {"good": key, "wrong": other}.get(want.get("sign", "good"))
        headers = [("Kavren-Signature", base64.b64encode(signer.sign(data)).decode())] if signer else []
        self.send(200, data, headers)
        with open(os.path.join(work, "asked.txt"), "a") as f:
            f.write(json.dumps(want) + "\n")

    def do_GET(self):
        name = self.path.rsplit("/", 1)[-1]
        if not self.path.startswith("/pkg/") or name not in bodies:
            return self.send(404, b"")
        self.send(200, bodies[name])


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
open(os.path.join(work, "fake-offer.ready"), "w").close()
server.serve_forever()
