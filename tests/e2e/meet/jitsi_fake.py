#!/usr/bin/python3
"""The fake Jitsi Meet and Kontur Talk web side, on 10.99.0.1:443 (TLS with
the sandbox's server certificate):
  meet.kavren.test/config.js      a Jitsi Meet configuration (comment lines,
                                  joined pieces, the WebSocket on xmpp.kavren.test)
  plain.kavren.test/config.js     404: not a Jitsi Meet server
  big.kavren.test/config.js       50 MB of text
  badws.kavren.test/config.js     a configuration whose WebSocket is no address
  kavren.ktalk.ru (a Kontur Talk space):
    POST /api/authorize/session   a guest session {"token","anonymousId"}
    GET  /api/rooms/<room>        by room: TalkRoom (conference "talkroom-conf",
                                  needs "Session <token>"), missing (404),
                                  private (401), noguests (allowAnonymous
                                  false), silent (never answers), badtoken
                                  (its guest session's token is a number)
    GET  /jitsi/xmpp-websocket    checks sessionToken, then relays the
                                  WebSocket to prosody (xmpp.kavren.test:443)
Every request is one JSON line in LOG: method, host, path, headers, body.
  jitsi_fake.py CERT KEY LOG
"""
import json
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CERT, KEY, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
PROSODY = ("10.99.0.2", 443)
TOKEN = "tok-5f3a9c"
log_lock = threading.Lock()

CONFIG_JS = """// Jitsi Meet configuration of the sandbox
var config = {
    hosts: {
        domain: 'meet.kavren.test',
        // muc: 'commented.out',
        muc: 'conference.' + "meet.kavren.test",
        focus: 'focus.meet.kavren.test',
    },

    // websocket: 'wss://meet.kavren.test/commented-out',
    websocket: 'wss://xmpp.kavren.test/xmpp-websocket', // the XMPP WebSocket
    p2p: { enabled: false },
};
"""

# What a fuzzer found: a host name no URL can hold.
BAD_WEBSOCKET_JS = """var config = {
    hosts: { domain: 'badws.kavren.test' },
    websocket: 'wss://xmpp.kavren.test\x7f%15/xmpp-websocket',
};
"""


def record(entry):
    with log_lock:
        with open(LOG, "a") as out:
            out.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def host(self):
        return (self.headers.get("Host") or "").split(":")[0].lower()

    def reply(self, status, body, kind="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def note(self, body=""):
        record({"method": self.command, "host": self.host(), "path": self.path,
                "headers": {k: v for k, v in self.headers.items()}, "body": body})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        self.note(body)
        if self.host().endswith("ktalk.ru") and self.path == "/api/authorize/session":
            name = json.loads(body).get("name", "")
            token = 5 if name == "badtoken" else TOKEN
            return self.reply(200, json.dumps({"token": token, "anonymousId": "anon-42"}))
        self.reply(404, "{}")

    def do_GET(self):
        self.note()
        host = self.host()
        if self.headers.get("Upgrade", "").lower() == "websocket":
            return self.relay()
        if host == "meet.kavren.test" and self.path == "/config.js":
            return self.reply(200, CONFIG_JS, "application/javascript")
        if host == "badws.kavren.test" and self.path == "/config.js":
            return self.reply(200, BAD_WEBSOCKET_JS, "application/javascript")
        if host == "big.kavren.test" and self.path == "/config.js":
            return self.reply(200, b"// hosts\n" + b"x" * (50 * 1024 * 1024), "application/javascript")
        if host.endswith("ktalk.ru") and self.path.startswith("/api/rooms/"):
            return self.room(self.path[len("/api/rooms/"):])
        self.reply(404, "not here", "text/plain")

    def room(self, room):
        authorised = self.headers.get("Authorization") == "Session " + TOKEN
        if room == "silent":
            time.sleep(60)
            return
        if room == "missing":
            return self.reply(404, "{}")
        if room == "private" or not authorised:
            return self.reply(401, json.dumps({"error": "login"}))
        if room == "noguests":
            return self.reply(200, json.dumps({"conferenceId": "noguests-conf", "allowAnonymous": False}))
        self.reply(200, json.dumps({"conferenceId": room.lower() + "-conf", "title": room}))

    def relay(self):
        path, _, query = self.path.partition("?")
        if self.host().endswith("ktalk.ru") and ("sessionToken=" + TOKEN) not in query:
            return self.reply(403, "no session", "text/plain")
        upstream = ssl.create_default_context().wrap_socket(
            socket.create_connection(PROSODY, timeout=5), server_hostname="xmpp.kavren.test")
        upstream.settimeout(None)
        lines = ["GET /xmpp-websocket HTTP/1.1", "Host: xmpp.kavren.test"]
        lines += ["%s: %s" % (k, v) for k, v in self.headers.items() if k.lower() != "host"]
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        client = self.connection

        def pump(source, target):
            try:
                while True:
                    data = source.recv(65536)
                    if not data:
                        break
                    target.sendall(data)
            except OSError:
                pass
            for end in (source, target):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        back = threading.Thread(target=pump, args=(upstream, client), daemon=True)
        back.start()
        pump(client, upstream)
        back.join(5)
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server = Server(("10.99.0.1", 443), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("ready", flush=True)
    server.serve_forever()


main()
