#!/usr/bin/python3
"""A stand-in for the call relay service, plain HTTP on loopback, for the
guest-call runs. Every request is appended to WORK/relay/requests.jsonl
twice: as it arrives {"event": "arrived", "path", "body", "t"} and as it
is answered {"event": "answered", "path", "body", "status", "t"} (t in
seconds since the epoch). The script steers it through files:
  WORK/relay/poll-next.json  {"status", "body"}: the answer to the poll
                             held now or the next one (the file is then
                             renamed poll-used-<n>.json); without it a poll
                             is held until a caller's join arrives (answered
                             with that join) or 20 s pass ({"ok": true}).
  WORK/relay/ice.json        {"status", "body"}: the answer to "/api/ice"
                             (else {"ok": true, "iceServers": []}).
"/api/host/register" answers {"ok": true, "id": "123456789"};
"/api/join" becomes a "join" message of the next poll, and its caller gets
the host's "/api/host/reply" (status and body) for that "rid", or 504
after 35 s; "/?id=" answers a small page.
  relay.py WORK PORT
"""
import itertools
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WORK, PORT = sys.argv[1], int(sys.argv[2])
FOLDER = os.path.join(WORK, "relay")
lock = threading.Condition()
joins = []      # join messages not yet handed to a poll
replies = {}    # rid -> (status, body)
polls = itertools.count(1)
rids = itertools.count(1)


def record(event, path, body, status=None):
    with lock:
        with open(os.path.join(FOLDER, "requests.jsonl"), "a") as f:
            f.write(json.dumps({"event": event, "path": path, "body": body, "status": status, "t": time.time()}) + "\n")


def scripted(name):
    path = os.path.join(FOLDER, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


class Relay(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, path, request):
        data = (body if isinstance(body, str) else json.dumps(body)).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        record("answered", path, request, status)

    def do_GET(self):
        data = b"<html><body>Kavren Call</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        record("answered", self.path, None, 200)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length).decode("utf-8", "replace")
        try:
            body = json.loads(raw)
        except ValueError:
            body = raw
        path = self.path
        record("arrived", path, body)
        if path == "/api/host/register":
            return self.answer(200, {"ok": True, "id": "123456789"}, path, body)
        if path == "/api/host/poll":
            n = next(polls)
            until = time.time() + 20
            while time.time() < until:
                script = scripted("poll-next.json")
                if script is not None:
                    os.replace(os.path.join(FOLDER, "poll-next.json"), os.path.join(FOLDER, "poll-used-%d.json" % n))
                    return self.answer(script["status"], script["body"], path, body)
                with lock:
                    if joins:
                        messages = list(joins)
                        joins.clear()
                        return self.answer(200, {"ok": True, "messages": messages}, path, body)
                    lock.wait(0.03)
            return self.answer(200, {"ok": True}, path, body)
        if path == "/api/host/reply":
            with lock:
                replies[str(body.get("rid"))] = (body.get("status"), body.get("body"))
                lock.notify_all()
            return self.answer(200, {"ok": True}, path, body)
        if path == "/api/ice":
            script = scripted("ice.json") or {"status": 200, "body": {"ok": True, "iceServers": []}}
            return self.answer(script["status"], script["body"], path, body)
        if path == "/api/join":
            rid = "r%d" % next(rids)
            message = dict(body) if isinstance(body, dict) else {}
            message.update({"type": "join", "rid": rid, "peer": self.client_address[0]})
            with lock:
                joins.append(message)
                lock.notify_all()
                until = time.time() + 35
                while rid not in replies and time.time() < until:
                    lock.wait(0.1)
                got = replies.pop(rid, None)
            if got is None:
                return self.answer(504, {"ok": False, "error": "the host did not answer"}, path, body)
            return self.answer(got[0], got[1], path, body)
        return self.answer(404, {"ok": False, "error": "no such path"}, path, body)


os.makedirs(FOLDER, exist_ok=True)
server = ThreadingHTTPServer(("127.0.0.1", PORT), Relay)
server.daemon_threads = True
with open(os.path.join(WORK, "relay-port.txt"), "w") as f:
    f.write(str(PORT))
server.serve_forever()
