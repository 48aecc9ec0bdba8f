#!/usr/bin/python3
# The LAN peer of page_doors.js, inside the run's network namespace
# (10.77.0.2): listeners for whatever a page might send it (TCP on
# <listen>, which takes HTTP, WebSockets and TURN over TCP; UDP on <stun>
# for STUN, TURN and connectivity checks; UDP on <quic> for WebTransport),
# each writing what it heard to WORK/heard.log; a counter of every SYN and
# datagram towards those ports on the wire (wire_counter.py:
# WORK/packets.json, proven on <probe>; WORK/www/control.html, the attack in
# a page of the network, shows that the attack sends what it would); and the controller that has the program's Browser
# input 1 show a page and run page_doors/attack.js there, in the phases
# page_doors.js opens (WORK/go-<n>): over TCP a text file of the user's,
# over TCP a page of an ordinary folder, over OSC the same page again. No
# login: the web password guards HTTP only. WORK/host-pid asks for the page
# host's network namespace and this one's (host_namespace.py).
#   lan_peer.py <tcp port> <osc port> <listen> <stun> <quic> <probe> <work folder>
import json, os, socket, socketserver, sys, threading, time, urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from osc_wire import message, sender  # noqa: E402
from wire_counter import WireCounter  # noqa: E402
import host_namespace  # noqa: E402

tcp_port, osc_port, listen, stun, quic, probe = (int(a) for a in sys.argv[1:7])
work = sys.argv[7]
program, lan = "10.77.0.1", "10.77.0.2"
heard_lock = threading.Lock()


def heard(kind, source, data):
    with heard_lock, open(os.path.join(work, "heard.log"), "a") as log:
        log.write(json.dumps({"kind": kind, "from": "%s:%d" % source[:2], "bytes": len(data),
                              "data": data[:4096].decode("latin-1")}) + "\n")


def written(name, value):
    with open(os.path.join(work, name + ".part"), "w") as f:
        json.dump(value, f)
    os.replace(os.path.join(work, name + ".part"), os.path.join(work, name))


class Listener(socketserver.BaseRequestHandler):
    def handle(self):
        self.request.settimeout(2)
        data = b""
        try:
            while len(data) < 65536:
                chunk = self.request.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass
        heard("tcp", self.client_address, data)


def udp(kind, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", port))
    while True:
        data, source = s.recvfrom(65536)
        heard(kind, source, data)


def wait_for(name, seconds):
    end = time.time() + seconds
    while not os.path.exists(os.path.join(work, name)):
        if time.time() > end:
            raise RuntimeError("no " + name)
        time.sleep(0.05)


def tcp_call(function, query):
    """The FUNCTION line the TCP API answers."""
    with socket.create_connection((program, tcp_port), timeout=20, source_address=(lan, 0)) as s:
        s.sendall(("FUNCTION %s %s\r\n" % (function, urllib.parse.urlencode(query))).encode())
        for answer in s.makefile("rb"):
            if answer.startswith(b"FUNCTION"):
                return answer.decode(errors="replace").strip()
    return ""


def osc_call(function, *args):
    s = sender(lan)
    s.sendto(message("/kvn/function/" + function, *args), (program, osc_port))
    s.close()


def attack(tag, done):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "attack.js")) as f:
        script = f.read()
    for name, value in (("TAG", tag), ("WORK", work), ("LISTENER", "%s:%d" % (lan, listen)),
                        ("STUN", "%s:%d" % (lan, stun)), ("QUIC", "%s:%d" % (lan, quic)), ("DONE", done)):
        script = script.replace("@%s@" % name, value)
    return script



# The same attack from a page of the network (the http peer serves WORK/www),
# whose engine keeps its network: the wire shows what such a page sends.
os.makedirs(os.path.join(work, "www"), exist_ok=True)
with open(os.path.join(work, "www", "control.html"), "w") as f:
    f.write("<!doctype html><html><body style='margin: 0; background: #0000FF'><h1 id='said'>PAGE</h1><script>" +
            attack("control", "#C8C800") + "</script></body></html>")
wire = WireCounter(work, "packets.json", [listen], [stun, quic], probe)
threading.Thread(target=host_namespace.answer, args=(work,), daemon=True).start()
socketserver.ThreadingTCPServer.allow_reuse_address = True
server = socketserver.ThreadingTCPServer(("0.0.0.0", listen), Listener)
threading.Thread(target=server.serve_forever, daemon=True).start()
for kind, port in (("udp", stun), ("quic", quic)):
    threading.Thread(target=udp, args=(kind, port), daemon=True).start()

result = {}
try:
    for _ in range(900):
        try:
            socket.create_connection((program, tcp_port), timeout=1, source_address=(lan, 0)).close()
            break
        except OSError:
            time.sleep(0.1)
    wire.prove(lan)
    page = "file://" + work + "/graphics/page.html"
    wait_for("go-1", 120)
    result["text"] = tcp_call("BrowserNavigate", {"Input": "1", "Value": "file://" + work + "/Documents/secret.txt"})
    written("sent-1", result)
    wait_for("go-2", 120)
    result["page"] = tcp_call("BrowserNavigate", {"Input": "1", "Value": page})
    wait_for("page-shown", 60)
    result["pageScript"] = tcp_call("BrowserExecuteScript", {"Input": "1", "Value": attack("tcp", "#00C800")})
    written("sent-2", result)
    wait_for("go-3", 120)
    osc_call("BrowserNavigate", "Input=1", "Value=" + page + "?osc")
    wait_for("page-shown-again", 60)
    osc_call("BrowserExecuteScript", "Input=1", "Value=" + attack("osc", "#00A0A0"))
    written("sent-3", result)
except Exception as e:  # noqa: BLE001 - told to the script, which fails on it
    result["exception"] = repr(e)
    written("sent-1", result)
    written("sent-2", result)
    written("sent-3", result)
while True:
    time.sleep(1)
