#!/usr/bin/env python3
"""The HTTP client of http_hardening.js, run by http_hardening.peers.sh:
    flood.py <port> <result.json>
Waits until the program's /api answers, asks the telestrator and NUL cases,
then opens 600 connections from 30 loopback addresses (127.0.0.2-.31) that
send a whole request head and then one body byte every 3 s (a closed one is
opened again), and after 8 s of that times four calls of /api from
127.0.0.1, 1 s apart, each allowed 1 s. A connection the server ends is
opened again a second later. Writes what it saw as JSON."""
import http.client
import json
import selectors
import socket
import sys
import time

port = int(sys.argv[1])
result_path = sys.argv[2]
HEAD = (b"POST /api HTTP/1.1\r\nHost: kavren\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        b"Content-Length: 100000\r\n\r\nF")


def call(method, path, body=None, timeout=5.0):
    """(status, body, ms) of one request on a fresh connection; status 0 when it failed."""
    started = time.monotonic()
    try:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
        headers = {"Content-Type": "application/json"} if body is not None else {}
        connection.request(method, path, body=body, headers=headers)
        answer = connection.getresponse()
        text = answer.read().decode("utf-8", "replace")
        connection.close()
        return answer.status, text, (time.monotonic() - started) * 1000
    except OSError as error:
        return 0, str(error), (time.monotonic() - started) * 1000


def main():
    deadline = time.monotonic() + 60
    while call("GET", "/api?Function=", timeout=1.0)[0] != 200:
        if time.monotonic() > deadline:
            json.dump({"error": "the server never answered"}, open(result_path, "w"))
            return
        time.sleep(0.2)

    cases = {
        "mistyped": call("POST", "/telestrator/draw", '{"action":5}')[:2],
        "put": call("PUT", "/telestrator/draw", "{}")[:2],
        "nul": call("GET", "/api?Function=Cut%00")[:2],
        "control": call("GET", "/api?Function=Cu%01t%7F")[:2],
    }

    selector = selectors.DefaultSelector()
    opened = closed = 0
    sockets = {}
    reopen = {}  # slot: when it opens again

    def open_one(slot):
        nonlocal opened
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.bind(("127.0.0.%d" % (2 + slot % 30), 0))
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        sockets[slot] = (s, False)
        selector.register(s, selectors.EVENT_WRITE | selectors.EVENT_READ, slot)
        opened += 1

    for slot in range(600):
        open_one(slot)
    flood_start = time.monotonic()
    last_byte = flood_start
    probes = []
    next_probe = flood_start + 8
    while len(probes) < 4:
        for key, events in selector.select(timeout=0.05):
            slot = key.data
            s, sent_head = sockets[slot]
            if events & selectors.EVENT_READ:
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data:  # the server ended it: a new one takes its place
                    selector.unregister(s)
                    s.close()
                    closed += 1
                    del sockets[slot]
                    reopen[slot] = time.monotonic() + 1
                    continue
            if events & selectors.EVENT_WRITE and not sent_head:
                try:
                    s.send(HEAD)
                except OSError:
                    pass
                sockets[slot] = (s, True)
                selector.modify(s, selectors.EVENT_READ, slot)
        now = time.monotonic()
        for slot in [slot for slot, at in reopen.items() if at <= now]:
            del reopen[slot]
            open_one(slot)
        if now - last_byte >= 3:
            last_byte = now
            for slot, (s, sent_head) in list(sockets.items()):
                if sent_head:
                    try:
                        s.send(b"x")
                    except OSError:
                        pass
        if now >= next_probe:
            status, _, ms = call("GET", "/api", timeout=1.0)
            probes.append({"status": status, "ms": round(ms, 1)})
            next_probe = time.monotonic() + 1
    for s, _ in sockets.values():
        s.close()
    json.dump({"cases": cases, "probes": probes, "opened": opened, "closedByServer": closed},
              open(result_path + ".tmp", "w"))
    import os
    os.replace(result_path + ".tmp", result_path)


main()
