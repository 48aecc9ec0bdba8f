#!/usr/bin/python3
"""The crowd of tcp_flood.js against the program's TCP API, from the LAN
peer's side of the run's network namespace. Once WORK/go.json is there
it marks a quiet window, then a window of attack as long, at whose ends
the script notes what the program's GUI thread ran on a processor and the
frames it ticked (WORK/mark-<name> asks, WORK/mark-<name>.json answers);
between the two it sends a line of 1.1 MB with its line end in one write
from 10.77.12.2. In the attack
  - 1,000 sockets from 50 addresses (10.77.10.2 ... 10.77.10.51, 20 each)
    connect and each sends 1 MB with no line end, and hold on;
  - 8 sockets from 8 more addresses (10.77.11.2 ...) each send 1,000,000
    bytes with no line end and then a byte a millisecond, connecting again
    whenever the program closes them;
  - a control surface from 10.77.0.2 connects and renames input 1.
Its findings go to WORK/flood.json.
  client.py <tcp port> <work folder>"""
import json, os, resource, selectors, socket, sys, threading, time

port, work = int(sys.argv[1]), sys.argv[2]
HOST = "10.77.0.1"
WINDOW = 12.0


def mark(name):
    """Has the script note the GUI thread's time and frames now; waits for its note."""
    asked = os.path.join(work, "mark-" + name)
    with open(asked, "w"):
        pass
    answer = asked + ".json"
    for _ in range(1200):
        if os.path.exists(answer):
            return
        time.sleep(0.05)
    raise RuntimeError("no note of the script for " + name)


def connect(source):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.bind((source, 0))
    return s


def lines_until_closed(s, timeout=20):
    """Every line the program sends before it closes, or until the time-out."""
    s.settimeout(timeout)
    got = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    return [line.decode("latin-1") for line in got.split(b"\r\n") if line]


class Trickler(threading.Thread):
    def __init__(self, source, stop):
        super().__init__(daemon=True)
        self.source, self.stop, self.cycles, self.bytes = source, stop, 0, 0

    def run(self):
        while not self.stop.is_set():
            s = connect(self.source)
            try:
                s.settimeout(5)
                s.connect((HOST, port))
                s.sendall(b"x" * 1000000)
                self.cycles += 1
                while not self.stop.is_set():
                    s.send(b"x")
                    self.bytes += 1
                    time.sleep(0.001)
            except OSError:
                time.sleep(0.05)
            finally:
                s.close()


def flood(stop, found):
    """1,000 sockets, 1 MB each without a line end, held; counts what the program did with them."""
    selector = selectors.DefaultSelector()
    sockets = {}
    for n in range(1000):
        s = connect("10.77.10.%d" % (2 + n // 20))
        s.setblocking(False)
        try:
            s.connect((HOST, port))
        except BlockingIOError:
            pass
        sockets[s.fileno()] = {"socket": s, "sent": 0, "greeted": False, "closed": False}
        selector.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, s.fileno())
    found["opened"] = len(sockets)
    chunk = b"y" * 65536
    while not stop.is_set():
        for key, events in selector.select(timeout=0.1):
            entry = sockets[key.data]
            s = entry["socket"]
            if events & selectors.EVENT_READ:
                try:
                    got = s.recv(65536)
                except OSError:
                    got = b""
                if got.startswith(b"VERSION OK"):
                    entry["greeted"] = True
                if not got:
                    entry["closed"] = True
                    selector.unregister(s)
                    continue
            if events & selectors.EVENT_WRITE:
                try:
                    entry["sent"] += s.send(chunk[:min(len(chunk), 1000000 - entry["sent"])])
                except BlockingIOError:
                    pass
                except OSError:
                    entry["closed"] = True
                    selector.unregister(s)
                    continue
                if entry["sent"] >= 1000000:
                    selector.modify(s, selectors.EVENT_READ, key.data)
    found["greeted"] = sum(1 for e in sockets.values() if e["greeted"])
    found["closedByProgram"] = sum(1 for e in sockets.values() if e["closed"])
    found["bytesSent"] = sum(e["sent"] for e in sockets.values())
    found["held"] = found["opened"] - found["closedByProgram"]
    for e in sockets.values():
        e["socket"].close()


def control():
    s = connect("10.77.0.2")
    s.settimeout(20)
    s.connect((HOST, port))
    f = s.makefile("rb")
    greeting = f.readline().decode().strip()
    s.sendall(b"FUNCTION SetInputName Input=1&Value=legit\r\n")
    answer = f.readline().decode().strip()
    s.close()
    return [greeting, answer]


def long_line():
    """After the greeting, the line: the program judges a new client before
    it reads its lines, and more than a line's bound that arrives before
    that closes it ungreeted, for the bytes waiting and not for the line."""
    s = connect("10.77.12.2")
    s.settimeout(20)
    s.connect((HOST, port))
    greeting = b""
    while not greeting.endswith(b"\r\n"):
        chunk = s.recv(4096)
        if not chunk:
            break
        greeting += chunk
    try:
        s.sendall(b"FUNCTION SetInputName Input=1&Value=" + b"z" * 1100000 + b"\r\n")
    except OSError:
        pass  # closed once past the bound, while the rest was still going out
    return [line.decode("latin-1") for line in greeting.split(b"\r\n") if line] + lines_until_closed(s)


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(8192, hard), hard))
    go = os.path.join(work, "go.json")
    while not os.path.exists(go):
        time.sleep(0.05)
    result = {}
    mark("quiet")
    time.sleep(WINDOW)
    mark("quietEnd")
    result["longLine"] = long_line()

    stop = threading.Event()
    result["flood"] = {}
    mark("flood")
    started = time.monotonic()
    tricklers = [Trickler("10.77.11.%d" % (2 + i), stop) for i in range(8)]
    for t in tricklers:
        t.start()
    crowd = threading.Thread(target=flood, args=(stop, result["flood"]), daemon=True)
    crowd.start()
    time.sleep(2)
    result["control"] = control()
    time.sleep(max(0.0, WINDOW - (time.monotonic() - started)))
    mark("floodEnd")
    stop.set()
    crowd.join()
    for t in tricklers:
        t.join()
    result["trickle"] = {"cycles": sum(t.cycles for t in tricklers), "bytes": sum(t.bytes for t in tricklers)}
    with open(os.path.join(work, "flood.json.tmp"), "w") as f:
        json.dump(result, f)
    os.rename(os.path.join(work, "flood.json.tmp"), os.path.join(work, "flood.json"))


try:
    main()
except Exception as error:  # the script waits for a file: say what went wrong
    with open(os.path.join(work, "flood.json"), "w") as f:
        json.dump({"exception": repr(error)}, f)
    raise
