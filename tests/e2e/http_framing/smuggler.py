#!/usr/bin/env python3
"""The outside client of http_framing.js, run by http_framing.peers.sh:
    smuggler.py <work folder>
Waits for WORK/go.json (the program's web, TCP and call ports), then sends
every request shape whose framing two readers could take differently, each
followed on the same connection by a request that would rename input 1
"Smuggled...", to the web port, the TCP port and the call port (over TLS and
plain). Records each answer's status line, how many answers came and
whether the server closed, and input 1's title in the XML state before and
after. Then the Host forms, absolute targets and long header lines on the
web and call ports, and the TCP port's HTTP and TLS first lines (a real
ClientHello from Python's TLS client). Writes WORK/framing.json."""
import json
import os
import socket
import ssl
import sys
import time
import xml.etree.ElementTree as ElementTree

work = sys.argv[1]


def wait_for_go():
    path = os.path.join(work, "go.json")
    deadline = time.monotonic() + 90
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise RuntimeError("no go.json")
        time.sleep(0.1)
    return json.load(open(path))


def exchange(port, data, tls=False, greeting=False, wait=5.0):
    """What the server sent until it closed: (bytes, closed by the server)."""
    raw = socket.create_connection(("127.0.0.1", port), timeout=wait)
    if tls:
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        raw = context.wrap_socket(raw)
    with raw as s:
        answer = b""
        if greeting:  # the TCP port's first line comes before anything is sent
            while b"\r\n" not in answer:
                answer += s.recv(4096)
            answer = answer.split(b"\r\n", 1)[1]
        s.sendall(data)
        closed = False
        deadline = time.monotonic() + wait
        try:
            while time.monotonic() < deadline:
                chunk = s.recv(65536)
                if not chunk:
                    closed = True
                    break
                answer += chunk
        except socket.timeout:
            pass
        except (ConnectionResetError, ssl.SSLError):
            closed = True
        return answer, closed


def http_result(answer, closed):
    lines = answer.split(b"\r\n")
    return {"status": lines[0].decode("latin-1"),
            "answers": answer.count(b"HTTP/1.1 "),
            "closed": closed}


def input_title(port, host):
    answer, _ = exchange(port, b"GET /api HTTP/1.1\r\nHost: " + host + b"\r\nConnection: close\r\n\r\n")
    body = answer.split(b"\r\n\r\n", 1)[1]
    if b"Transfer-Encoding: chunked" in answer.split(b"\r\n\r\n", 1)[0]:
        whole, rest = b"", body
        while True:
            size, rest = rest.split(b"\r\n", 1)
            if int(size, 16) == 0:
                break
            whole += rest[:int(size, 16)]
            rest = rest[int(size, 16) + 2:]
        body = whole
    document = ElementTree.fromstring(body)
    node = document.find("./inputs/input[@number='1']")
    return node.get("title") if node is not None else None, b"Smuggled" in body


def main():
    go = wait_for_go()
    web, tcp, call = go["web"], go["tcp"], go["call"]
    host = b"127.0.0.1:%d" % web
    post = b"POST /api?Function=SetInputName&Input=1&Value=First HTTP/1.1\r\nHost: " + host + b"\r\n"
    hidden = (b"GET /api?Function=SetInputName&Input=1&Value=Smuggled HTTP/1.1\r\nHost: " + host +
              b"\r\nConnection: close\r\n\r\n")
    result = {}

    # Plain framing keeps the connection: the second request of one runs.
    control = (b"POST /api HTTP/1.1\r\nHost: " + host + b"\r\nContent-Length: 0\r\n\r\n" +
               b"GET /api?Function=SetInputName&Input=1&Value=Plain HTTP/1.1\r\nHost: " + host +
               b"\r\nConnection: close\r\n\r\n")
    result["control"] = http_result(*exchange(web, control))
    result["before"] = input_title(web, host)

    shapes = {
        "two lengths": post + b"Content-Length: 0\r\nContent-Length: 44\r\n\r\n",
        "two equal lengths": post + b"Content-Length: 0\r\nContent-Length: 0\r\n\r\n",
        "a length and chunks": post + b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "chunks and a length": post + b"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
        "chunked, identity": post + b"Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n",
        "identity": post + b"Transfer-Encoding: identity\r\n\r\n",
        "a blank before the colon": post + b"Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n",
        "a signed length": post + b"Content-Length: +0\r\n\r\n",
        "a hexadecimal length": post + b"Content-Length: 0x0\r\n\r\n",
        "a folded line": post + b"X-A: 1\r\n Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "bare LF line ends": post.replace(b"\r\n", b"\n") + b"\n",
        "a chunk size with a sign": post + b"Transfer-Encoding: chunked\r\n\r\n+0\r\n\r\n",
        "a chunk longer than its size": post + b"Transfer-Encoding: chunked\r\n\r\n1\r\nxx\r\n0\r\n\r\n",
    }
    result["web"] = {name: http_result(*exchange(web, shape + hidden)) for name, shape in shapes.items()}
    result["after"] = input_title(web, host)

    # Who the request names: an HTTP/1.1 request must give a Host, a plain
    # host and port of this machine; an absolute target is served by its
    # path, its authority judged as the Host is.
    api = b"GET /api?Function=SetInputName&Input=1&Value=SmuggledHost HTTP/1.1\r\n"
    port = b"%d" % web
    hosts = {
        "no Host": b"",
        "an empty Host": b"Host: \r\n",
        "user information": b"Host: 127.0.0.1:" + port + b"@evil.example\r\n",
        "an escaped NUL": b"Host: 127.0.0.1%00.evil\r\n",
        "a NUL": b"Host: 127.0.0.1\x00.evil\r\n",
        "a name under localhost": b"Host: evil.localhost:" + port + b"\r\n",
        "another name": b"Host: evil.example:" + port + b"\r\n",
        "a port past 65535": b"Host: 127.0.0.1:65536\r\n",
    }
    result["hosts"] = {name: http_result(*exchange(web, api + field + b"Connection: close\r\n\r\n"))
                       for name, field in hosts.items()}
    own = {"localhost": b"localhost:" + port, "the address": host,
           "this machine's name": socket.gethostname().encode() + b":" + port}
    result["own hosts"] = {name: http_result(*exchange(
        web, b"GET /api HTTP/1.1\r\nHost: " + h + b"\r\nConnection: close\r\n\r\n")) for name, h in own.items()}
    result["absolute"] = http_result(*exchange(
        web, b"GET http://" + host + b"/api HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n"))
    result["absolute elsewhere"] = http_result(*exchange(
        web, b"GET http://evil.example:" + port + b"/api?Function=SetInputName&Input=1&Value=SmuggledHost HTTP/1.1"
             b"\r\nHost: " + host + b"\r\nConnection: close\r\n\r\n"))
    # Header lines over the library's 8 KiB, and the head's cap.
    result["long lines"] = {str(size): http_result(*exchange(
        web, b"GET /api HTTP/1.1\r\nHost: " + host + b"\r\nX-Long: " + b"a" * size + b"\r\nConnection: close\r\n\r\n"))
        for size in (8000, 8192, 65536)}
    result["after hosts"] = input_title(web, host)

    # The TCP port: an HTTP request whose body is command lines, and a
    # command behind a bare CR; every other HTTP or TLS first line.
    body = b"FUNCTION SetInputName Input=1&Value=SmuggledTcp\r\n"
    http_post = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n"
                 % (tcp, len(body)) + body)
    # A real ClientHello, as Python's TLS client writes it.
    hello_out = ssl.MemoryBIO()
    tls_client = ssl.create_default_context().wrap_bio(ssl.MemoryBIO(), hello_out, server_hostname="localhost")
    try:
        tls_client.do_handshake()
    except ssl.SSLWantReadError:
        pass
    client_hello = hello_out.read()
    result["tcp"] = {}
    for name, data in {"an HTTP request": http_post,
                       "an HTTP/1.0 request after a command": b"PING\nGET / HTTP/1.0\n\n" + body,
                       "a command behind a bare CR": b"PING\rFUNCTION SetInputName Input=1&Value=SmuggledCr\n"
                                                     b"QUIT\n",
                       "lower case": b"get / http/1.1\r\n" + body,
                       "tabs": b"GET\t/\tHTTP/1.1\r\n" + body,
                       "HTTP/0.9": b"GET /\r\n" + body,
                       "the HTTP/2 preface": b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + body,
                       "a TLS ClientHello": client_hello + b"\n" + body}.items():
        answer, closed = exchange(tcp, data, greeting=True)
        result["tcp"][name] = {"lines": answer.decode("utf-8", "replace").split("\r\n")[:-1], "closed": closed}
    result["tcp hello bytes"] = len(client_hello)

    # The call port, over TLS and plain, with a join hidden behind each shape.
    join = b"POST /call/join HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % call
    hidden_join = join + b"Content-Length: 2\r\n\r\n{}"
    call_shapes = {
        "two lengths": join + b"Content-Length: 0\r\nContent-Length: 2\r\n\r\n{}",
        "a length and chunks": join + b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "chunked, identity": join + b"Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n",
        "a blank before the colon": join + b"Content-Length : 2\r\n\r\n{}",
        "a signed length": join + b"Content-Length: +2\r\n\r\n{}",
        "a folded line": join + b"X-A: 1\r\n Content-Length: 2\r\n\r\n{}",
        "bare LF line ends": join.replace(b"\r\n", b"\n") + b"Content-Length: 2\n\n{}",
    }
    result["call"] = {}
    for name, shape in call_shapes.items():
        for tls in (True, False):
            result["call"][name + (" (TLS)" if tls else " (plain)")] = http_result(
                *exchange(call, shape + hidden_join, tls=tls))
    result["call page"] = http_result(*exchange(call, b"GET /call HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % call,
                                                 tls=True))
    page = b"GET /call HTTP/1.1\r\n"
    result["call hosts"] = {}
    for name, field in {"no Host": b"", "user information": b"Host: 127.0.0.1:%d@evil.example\r\n" % call,
                        "an escaped NUL": b"Host: 127.0.0.1%00.evil\r\n",
                        "a name under localhost": b"Host: evil.localhost\r\n",
                        "a port past 65535": b"Host: 127.0.0.1:65536\r\n",
                        "an absolute target elsewhere": None}.items():
        request = (page + field + b"\r\n") if field is not None else (
            b"GET https://evil.example:%d/call HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (call, call))
        for tls in (True, False):
            result["call hosts"][name + (" (TLS)" if tls else " (plain)")] = http_result(
                *exchange(call, request, tls=tls))
    # The web port's line limits on the call port: a request line or a
    # field line of 20 KB.
    result["call long lines"] = {}
    for name, request in {"a request line": b"GET /call?x=" + b"a" * 20000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                          "a field line": b"GET /call HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: " + b"a" * 20000 +
                                          b"\r\n\r\n"}.items():
        for tls in (True, False):
            result["call long lines"][name + (" (TLS)" if tls else " (plain)")] = http_result(
                *exchange(call, request, tls=tls))
    result["final"] = input_title(web, host)
    return result


try:
    outcome = main()
except Exception as error:  # the script reports it
    outcome = {"error": "%s: %s" % (type(error).__name__, error)}
with open(os.path.join(work, "framing.json.tmp"), "w") as out:
    json.dump(outcome, out)
os.rename(os.path.join(work, "framing.json.tmp"), os.path.join(work, "framing.json"))
