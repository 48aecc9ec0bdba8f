#!/usr/bin/python3
# A host on the network that opens a preset it placed over the TCP API,
# which asks for no login: waits for the file and the listener, sends
# "FUNCTION OpenPreset Value=<preset>" and writes the reply line.
#   tcp_open.py <port> <preset> <reply file>
import os, socket, sys, time, urllib.parse

port, preset, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
reply = "no reply"
try:
    for _ in range(1800):
        if os.path.exists(preset + ".ready"):
            break
        time.sleep(0.1)
    for _ in range(600):
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=30)
            break
        except OSError:
            time.sleep(0.1)
    stream = sock.makefile("rb")
    stream.readline()  # the greeting
    sock.sendall(("FUNCTION OpenPreset Value=%s\r\n" % urllib.parse.quote(preset)).encode())
    while True:
        line = stream.readline().decode("utf-8", "replace").rstrip("\r\n")
        if not line or line.startswith("FUNCTION "):
            reply = line
            break
except Exception as e:  # the judge reports whatever went wrong
    reply = "exception " + repr(e)
with open(out + ".part", "w") as f:
    f.write(reply + "\n")
os.replace(out + ".part", out)
