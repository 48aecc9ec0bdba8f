#!/usr/bin/env python3
"""An RTSP server that never delivers a stream, for stream_stall.js.

    rtsp_stall.py <port file> silent   reads every request and answers none
    rtsp_stall.py <port file> sdp      answers OPTIONS, then DESCRIBE with an
                                       SDP that says it holds 2 GB and comes
                                       at 1 KB a second

Listens on a free loopback port, which it writes to <port file> once it
listens."""
import os
import socket
import sys
import threading
import time


def answer(conn, mode):
    data = b""
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            return
        data += chunk
        while b"\r\n\r\n" in data:
            head, data = data.split(b"\r\n\r\n", 1)
            lines = head.decode("latin-1").split("\r\n")
            method = lines[0].split(" ")[0]
            cseq = next((l.split(":", 1)[1].strip() for l in lines if l.lower().startswith("cseq")), "1")
            if mode == "silent":
                continue
            if method == "OPTIONS":
                conn.sendall(("RTSP/1.0 200 OK\r\nCSeq: %s\r\n"
                              "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n" % cseq).encode())
            elif method == "DESCRIBE":
                conn.sendall(("RTSP/1.0 200 OK\r\nCSeq: %s\r\nContent-Type: application/sdp\r\n"
                              "Content-Length: 2000000000\r\n\r\n" % cseq).encode())
                conn.sendall(b"v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=stall\r\n")
                while True:
                    conn.sendall(b"a=x-pad:" + b"x" * 1014 + b"\r\n")
                    time.sleep(1)


def serve(conn, mode):
    try:
        answer(conn, mode)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    port_file, mode = sys.argv[1], sys.argv[2]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, mode), daemon=True).start()


main()
