#!/usr/bin/python3
"""The call server seen from outside, for call_server.js: requests arrive as
WORK/probe/go-<n>.json ({"what": ..., "port": ...}), answers go to
WORK/probe/done-<n>.json. curl, openssl s_client / x509 / rsa and raw
sockets (plain and TLS) judge what the program serves."""
import hashlib
import json
import os
import socket
import ssl
import subprocess
import sys
import time

work = sys.argv[1]
probe = os.path.join(work, "probe")
held = []      # the flood's sockets
holder = None  # the socket that keeps a port taken


def raw(port, data, tls=True, source="127.0.0.1", timeout=5.0):
    """One request as bytes; the whole answer until the server closes."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((source, 0))
    sock.settimeout(timeout)
    sock.connect(("127.0.0.1", port))
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        sock = context.wrap_socket(sock)
    try:
        sock.sendall(data)
    except OSError:
        # A server that refuses a request by its head (past the head's
        # limit) answers and closes while the rest is still being sent:
        # the rest meets a reset, and the answer is read all the same.
        pass
    answer = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            answer += chunk
    except (socket.timeout, ssl.SSLError, ConnectionResetError):
        pass
    sock.close()
    return answer.decode("latin-1")


def status_of(answer):
    parts = answer.split(" ", 2)
    return int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else -1


def head_of(answer):
    return answer.split("\r\n\r\n", 1)[0]


def run(*command, stdin=b""):
    done = subprocess.run(command, input=stdin, capture_output=True, timeout=30)
    return done.stdout.decode("latin-1") + done.stderr.decode("latin-1")


def server(port):
    out = {}
    out["redirect"] = raw(port, b"GET /call?x=1 HTTP/1.1\r\nHost: localhost:1234\r\n\r\n", tls=False)
    out["redirect_no_host"] = raw(port, b"GET /call HTTP/1.0\r\n\r\n", tls=False)
    # The certificate as a browser gets it.
    pem = run("openssl", "s_client", "-connect", "127.0.0.1:%d" % port, "-servername", "localhost",
              "-showcerts", stdin=b"")
    begin = pem.find("-----BEGIN CERTIFICATE-----")
    end = pem.find("-----END CERTIFICATE-----")
    certificate = pem[begin:end + 25] + "\n" if begin >= 0 else ""
    out["x509"] = run("openssl", "x509", "-noout", "-subject", "-ext", "subjectAltName",
                      stdin=certificate.encode())
    with open(os.path.join(work, "data", "call-cert.pem")) as f:
        out["cert_file_matches"] = f.read().strip() == certificate.strip()
    key_path = os.path.join(work, "data", "call-key.pem")
    out["key_mode"] = oct(os.stat(key_path).st_mode & 0o777)
    with open(key_path) as f:
        out["key_head"] = f.readline().strip()
    out["key_check"] = run("openssl", "rsa", "-in", key_path, "-check", "-noout")
    answers = {
        "traversal": raw(port, b"GET /call/../../settings.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "traversal_encoded": raw(port, b"GET /call/%2e%2e/%2e%2e/settings.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "put": raw(port, b"PUT /call/join HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "post_nope": raw(port, b"POST /nope HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"),
        "too_large": raw(port, b"POST /call/join HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2097153\r\n\r\n"),
        "negative": raw(port, b"POST /call/join HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -1\r\n\r\n"),
        "long_head": raw(port, b"GET /" + b"a" * (65 * 1024)),
        "nul": raw(port, b"GET /call/a%00b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "bad_utf8": raw(port, b"GET /call/%ff%fe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
        "absolute": raw(port, b"GET https://h/call/../../x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
    }
    out["statuses"] = {name: status_of(answer) for name, answer in answers.items()}
    out["heads"] = {name: head_of(answer) for name, answer in answers.items()}
    # TLS by its first byte, then garbage: the connection ends, the server goes on.
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.sendall(b"\x16" + os.urandom(4000))
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass
    sock.close()
    out["after_garbage"] = status_of(raw(port, b"PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
    return out


def classify(sock):
    """'pending' while the connect goes on, 'closed' once the server closed, else 'open'."""
    try:
        sock.getpeername()
    except OSError:
        return "closed" if sock.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) else "pending"
    try:
        return "closed" if sock.recv(1) == b"" else "open"
    except BlockingIOError:
        return "open"
    except OSError:
        return "closed"


def server_side(port):
    """Connections the server's side holds on the port, from 127.0.0.1
    (accepted ones and those waiting in its queue)."""
    lines = run("ss", "-Htn", "state", "established", "( sport = :%d )" % port).splitlines()
    peers = [line.split()[-1] for line in lines]
    return sum(1 for peer in peers if "127.0.0.1]:" in peer or peer.startswith("127.0.0.1:"))


def flood(port, count):
    """Opens `count` idle connections and keeps them. Past the accept
    queue the kernel may leave some half-open (the client believes them
    established): what counts is what the server's side holds."""
    for _ in range(count):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        try:
            sock.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        held.append(sock)
    states = {}
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        states = {"open": 0, "closed": 0, "pending": 0}
        for sock in held:
            states[classify(sock)] += 1
        states["held"] = server_side(port)
        if states["pending"] == 0 and states["held"] <= 32:
            break
        time.sleep(0.2)
    # Beside the flood, a client from another address is still served.
    states["served"] = status_of(raw(port, b"PUT / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", source="127.0.0.2"))
    return states


def release():
    for sock in held:
        sock.close()
    held.clear()
    return {}


def hold(port):
    global holder
    holder = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    holder.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
    holder.bind(("::", port))
    holder.listen()
    return {}


def files():
    digests = {}
    for name in ("call-cert.pem", "call-key.pem"):
        with open(os.path.join(work, "data", name), "rb") as f:
            digests[name] = hashlib.sha256(f.read()).hexdigest()
    return digests


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
        return {"listening": True}
    except OSError:
        return {"listening": False}


n = 1
while True:
    request_file = os.path.join(probe, "go-%d.json" % n)
    if not os.path.exists(request_file):
        time.sleep(0.05)
        continue
    with open(request_file) as f:
        request = json.load(f)
    what = request["what"]
    try:
        if what == "server":
            answer = server(request["port"])
        elif what == "flood":
            answer = flood(request["port"], request["count"])
        elif what == "release":
            answer = release()
        elif what == "hold":
            answer = hold(request["port"])
        elif what == "files":
            answer = files()
        elif what == "listening":
            answer = listening(request["port"])
        else:
            answer = {"error": "unknown request " + what}
    except Exception as error:  # the script shows what went wrong
        answer = {"error": "%s: %s" % (type(error).__name__, error)}
    with open(os.path.join(probe, "done-%d.tmp" % n), "w") as f:
        json.dump(answer, f)
    os.rename(os.path.join(probe, "done-%d.tmp" % n), os.path.join(probe, "done-%d.json" % n))
    n += 1
