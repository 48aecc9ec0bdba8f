#!/usr/bin/python3
# The outside controller of small_readers.js. OSC: once the program answers
# /kvn/ping, a ping whose address runs on past it (1,030 bytes), then
# /kvn/function/Cut with the type tags ",s[[[[" and, after it, a good
# /kvn/function/Cut; what came back goes to WORK/osc.json. Then, for each
# WORK/tls-<n> the script writes (holding a port), a TLS handshake with
# the call server there and the certificate it served (WORK/tls-<n>.json).
#   client.py <osc port> <work folder>
import json, os, ssl, socket, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from osc_wire import heard_until, message, padded, replies, sender  # noqa: E402

osc_port, work = int(sys.argv[1]), sys.argv[2]


def written(name, value):
    path = os.path.join(work, name)
    with open(path + ".part", "w") as f:
        json.dump(value, f)
    os.replace(path + ".part", path)


def handshake(call_port):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    try:
        with socket.create_connection(("127.0.0.1", call_port), timeout=10) as raw:
            with context.wrap_socket(raw) as tls:
                return {"ok": True, "certificate": ssl.DER_cert_to_PEM_cert(tls.getpeercert(True))}
    except OSError as e:
        return {"ok": False, "error": repr(e)}


result = {}
try:
    s = sender("127.0.0.1")
    target = ("127.0.0.1", osc_port)
    result["pong"] = heard_until(s, message("/kvn/ping"), target, "/kvn/pong", 60)[-1:]
    long_ping = "/kvn/ping/" + "a" * 1020
    result["longPing"] = heard_until(s, message(long_ping), target, "/kvn/error", 10)
    # In order on one socket: the unbalanced Cut, a good one, and a ping
    # whose answer says both were read.
    s.sendto(padded(b"/kvn/function/Cut") + padded(b",s[[[[") + padded(b"x"), target)
    s.sendto(message("/kvn/function/Cut"), target)
    result["afterCuts"] = heard_until(s, message("/kvn/ping"), target, "/kvn/pong", 10)
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
written("osc.json", result)

end = time.time() + 110
n = 1
while time.time() < end:
    request = os.path.join(work, "tls-%d" % n)
    if os.path.exists(request):
        with open(request) as f:
            written("tls-%d.json" % n, handshake(int(f.read())))
        n += 1
    time.sleep(0.05)
