#!/usr/bin/python3
# The Kavren server's Zoom side and the Zoom REST API, faked for
# zoom_account.js (run by zoom_account.peers.sh):
#   fake_zoom.py WORK KAVREN_PORT REST_CERT REST_KEY
# The Kavren server on http://127.0.0.1:KAVREN_PORT: "login" hands out its
# own /authorize address, "token" answers pending until that address was
# fetched (by the test's xdg-open) and checks the PKCE verifier, "refresh"
# rotates the refresh token (an old one gets 401), "signature" signs
# "sig-<meeting>-<role>". The REST API on https://10.99.0.5:443 (the
# sandbox's api.zoom.test, with the sandbox's server certificate) wants a
# current access token: /v2/users/me, /users/me/zak, /users/me/meetings and
# /meetings/<n>/jointoken/local_recording (404 for 111222333). Every request
# goes to WORK/fake-zoom.jsonl, every token it issues to WORK/issued.txt.
# WORK/knobs.json {"<Kavren server path>": "500" | "garbage" | "silence"}
# spoils the answers of that path; {"/v2/users/me/meetings": "hold"} holds
# the meeting list (noted with "event": "held") until WORK/release exists,
# then answers it (noted with "event": "answered").
import base64
import hashlib
import http.server
import json
import os
import secrets
import ssl
import sys
import threading
import time
import urllib.parse

work, kavren_port, rest_cert, rest_key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
lock = threading.Lock()
logins = {}          # state -> {"challenge", "authorised"}
access_tokens = set()
refresh_token = None
NO_RECORDING = "111222333"


def note(entry):
    with lock, open(os.path.join(work, "fake-zoom.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


def issue(prefix):
    token = prefix + "-" + secrets.token_hex(8)
    with lock, open(os.path.join(work, "issued.txt"), "a") as f:
        f.write(token + "\n")
    return token


def knob(path):
    try:
        with open(os.path.join(work, "knobs.json")) as f:
            return json.load(f).get(path)
    except (OSError, ValueError):
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class Kavren(Handler):
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        note({"server": "kavren", "method": "GET", "path": url.path})
        if url.path != "/authorize":
            return self.answer(404, {"error": "Not here"})
        state = urllib.parse.parse_qs(url.query).get("state", [""])[0]
        with lock:
            if state in logins:
                logins[state]["authorised"] = True
        self.answer(200, b"signed in")

    def do_POST(self):
        global refresh_token
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length)
        try:
            body = json.loads(raw)
        except ValueError:
            body = {}
        note({"server": "kavren", "method": "POST", "path": self.path, "body": body})
        spoiled = knob(self.path)
        if spoiled == "500":
            return self.answer(500, b"")
        if spoiled == "garbage":
            return self.answer(200, b"<html>not json</html>")
        if spoiled == "silence":
            time.sleep(60)
            return
        if self.path == "/api/v1/zoom/login":
            state = body.get("state", "")
            with lock:
                logins[state] = {"challenge": body.get("challenge", ""), "authorised": False}
            return self.answer(200, {"url": "http://127.0.0.1:%d/authorize?state=%s" % (kavren_port, state)})
        if self.path == "/api/v1/zoom/token":
            with lock:
                login = logins.get(body.get("state", ""))
            if login is None:
                return self.answer(400, {"error": "Unknown login"})
            if not login["authorised"]:
                return self.answer(200, {"pending": True})
            digest = hashlib.sha256(body.get("verifier", "").encode()).digest()
            if base64.urlsafe_b64encode(digest).rstrip(b"=").decode() != login["challenge"]:
                return self.answer(400, {"error": "The verifier does not match"})
            return self.answer(200, self.tokens())
        if self.path == "/api/v1/zoom/refresh":
            with lock:
                current = refresh_token
            if body.get("refresh_token") != current:
                return self.answer(401, {"error": "invalid_grant"})
            return self.answer(200, self.tokens())
        if self.path == "/api/v1/zoom/signature":
            return self.answer(200, {"jwt": "sig-%s-%d" % (body.get("meeting", ""), int(body.get("role", 0)))})
        self.answer(404, {"error": "Not here"})

    def tokens(self):
        global refresh_token
        access, refresh = issue("acc"), issue("ref")
        with lock:
            access_tokens.add(access)
            refresh_token = refresh
        return {"access_token": access, "refresh_token": refresh, "expires_in": 3600, "scope": "meeting:read user:read"}


class Rest(Handler):
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        note({"server": "rest", "method": "GET", "path": self.path})
        bearer = self.headers.get("Authorization", "")
        with lock:
            known = bearer.startswith("Bearer ") and bearer[7:] in access_tokens
        if not known:
            return self.answer(401, {"code": 124, "message": "Invalid access token."})
        parts = url.path.split("/")
        if url.path == "/v2/users/me":
            return self.answer(200, {"id": "u-ada", "first_name": "Ada", "last_name": "Lovelace",
                                     "display_name": "Ada L", "email": "ada@example.test"})
        if url.path == "/v2/users/me/zak":
            return self.answer(200, {"token": issue("zak")})
        if url.path == "/v2/users/me/meetings":
            if knob(url.path) == "hold":
                note({"server": "rest", "event": "held", "path": url.path})
                while not os.path.exists(os.path.join(work, "release")):
                    time.sleep(0.02)
            self.answer(200, {"meetings": [{"id": 55566677788, "topic": "Studio", "start_time": "2027-01-01T10:00:00Z"}]})
            note({"server": "rest", "event": "answered", "path": url.path})
            return None
        if len(parts) == 6 and parts[2] == "meetings" and parts[4] == "jointoken" and parts[5] == "local_recording":
            if parts[3] == NO_RECORDING:
                return self.answer(404, {"code": 3001, "message": "Meeting does not exist: %s." % parts[3]})
            return self.answer(200, {"token": "rec-" + parts[3]})
        self.answer(404, {"code": 404, "message": "No such call"})


def serve(server):
    server.serve_forever()


kavren = http.server.ThreadingHTTPServer(("127.0.0.1", kavren_port), Kavren)
rest = http.server.ThreadingHTTPServer(("10.99.0.5", 443), Rest)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(rest_cert, rest_key)
rest.socket = context.wrap_socket(rest.socket, server_side=True)
threading.Thread(target=serve, args=(rest,), daemon=True).start()
with open(os.path.join(work, "fake-zoom.ready"), "w") as f:
    f.write("ready\n")
serve(kavren)
