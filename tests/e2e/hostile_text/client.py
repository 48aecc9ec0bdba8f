#!/usr/bin/python3
# The outside controller of hostile_text.js. Each way in sets input n's name
# to a text holding one byte shape that is not UTF-8 (or a NUL): an OSC
# datagram, a TCP line (percent-encoded bytes), and a shortcut the script
# stored with the raw bytes, pressed by a TCP "KeyPress"; the script replays
# the OSC names through a recorded macro itself. After each call the client
# waits for the name to read back through the web API's XPath (200, the
# repaired bytes), and parses the whole GET /api with expat. A /kvn/subscribe
# listener keeps every OSC feedback packet. Then 1 MB values over TCP, and a
# copy of the script's preset with every text made ill-formed.
# Phases run when the script writes WORK/go-<phase>; each writes
# WORK/<phase>.json.
#   client.py <web port> <tcp port> <osc port> <work folder>
import http.client, json, os, socket, sys, threading, time, urllib.parse
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from osc_wire import padded  # noqa: E402

web, tcp_port, osc_port, work = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
SHAPES = [("FF FE", b"\xff\xfe"), ("C0 AF", b"\xc0\xaf"), ("ED A0 80", b"\xed\xa0\x80"),
          ("F4 90 80 80", b"\xf4\x90\x80\x80"), ("lone 80", b"\x80"), ("NUL", b"\x00")]


def raw_name(road, n, shape):
    # The number first: a macro step names its input by the title it had,
    # which the script lengthens before the replay.
    return b"#%d " % n + road.encode() + b" " + shape


def repaired(data):
    """The program's repair: U+FFFD for each maximal ill-formed subpart (as Python's)."""
    return data.decode("utf-8", "replace")


def write(name, value):
    path = os.path.join(work, name)
    with open(path + ".part", "w") as f:
        json.dump(value, f)
    os.replace(path + ".part", path)


def wait_for(name, seconds=300):
    path = os.path.join(work, name)
    end = time.time() + seconds
    while not os.path.exists(path):
        if time.time() > end:
            raise TimeoutError("no " + name)
        time.sleep(0.05)
    with open(path) as f:
        return f.read()


def get(path):
    connection = http.client.HTTPConnection("127.0.0.1", web, timeout=30)
    connection.request("GET", path)
    response = connection.getresponse()
    return response.status, response.read()


def api_document():
    """GET /api, parsed by expat: it refuses bytes that are not UTF-8 and characters XML has not."""
    status, body = get("/api")
    with open(os.path.join(work, "api.xml"), "wb") as f:
        f.write(body)
    try:
        ET.fromstring(body)
        return status, "parsed"
    except ET.ParseError as e:
        return status, "not XML: " + str(e)


def title_of(n):
    return get("/api?XPath=" + urllib.parse.quote("/vmix/inputs/input[@number='%d']/@title" % n))


def read_back(n, expected):
    """Waits for input n's name to read back as `expected` (the XML drops NUL)."""
    want = expected.replace("\0", "").encode()
    end, seen = time.time() + 10, (0, b"")
    while time.time() < end:
        seen = title_of(n)
        if seen == (200, want):
            break
        time.sleep(0.05)
    status, body = seen
    try:
        body.decode("utf-8")
        utf8 = True
    except UnicodeDecodeError:
        utf8 = False
    return {"status": status, "matches": body == want, "utf8": utf8, "api": api_document()}


class Tcp:
    def __init__(self):
        self.s = socket.create_connection(("127.0.0.1", tcp_port), timeout=30)
        self.f = self.s.makefile("rb")
        self.f.readline()  # the greeting

    def function(self, text):
        self.s.sendall(b"FUNCTION " + text + b"\r\n")
        while True:
            line = self.f.readline().rstrip(b"\r\n")
            if line.startswith(b"FUNCTION "):
                return line.decode("utf-8", "replace")


class Feedback(threading.Thread):
    """Every feedback packet a subscriber hears: the texts of its s arguments as bytes."""

    def __init__(self):
        super().__init__(daemon=True)
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.bind(("127.0.0.1", 0))
        self.s.settimeout(0.2)
        self.names, self.bad, self.packets = {}, [], 0

    def run(self):
        while True:
            try:
                packet = self.s.recv(65536)
            except socket.timeout:
                continue
            self.packets += 1
            address, texts = osc_texts(packet)
            for text in texts:
                try:
                    decoded = text.decode("utf-8")
                except UnicodeDecodeError:
                    self.bad.append(text.hex())
                    continue
                if address.endswith(b"/name"):
                    self.names[address.decode()] = decoded


def osc_texts(packet):
    """The address and the s arguments (as bytes) of one OSC message."""
    def string(at):
        end = packet.index(b"\0", at)
        return packet[at:end], end + 1 + (-(end + 1) % 4)
    address, at = string(0)
    tags, at = string(at)
    texts = []
    for tag in tags[1:].decode(errors="replace"):
        if tag in "sS":
            text, at = string(at)
            texts.append(text)
        elif tag in "ifcrm":
            at += 4
        elif tag in "hdt":
            at += 8
        elif tag == "b":
            size = int.from_bytes(packet[at:at + 4], "big")
            at += 4 + size + (-size % 4)
    return address, texts


def osc_call(n, value):
    return padded(b"/kvn/function/SetInputName") + padded(b",ss") + padded(b"Input=%d" % n) + padded(b"Value=" + value)


result = {}
try:
    expected = {"osc": [], "tcp": [], "key": []}
    for n, (label, shape) in enumerate(SHAPES, 1):
        # An OSC string ends at its first NUL: what comes after never arrives.
        expected["osc"].append(repaired(raw_name("OSC", n, shape).split(b"\0")[0]))
        expected["tcp"].append(repaired(raw_name("TCP", n, shape)))
        expected["key"].append(repaired(raw_name("Key", n, shape)))
    write("shapes.json", {"labels": [label for label, _ in SHAPES], "expected": expected,
                          "keyHex": [raw_name("Key", n, shape).hex() for n, (_, shape) in enumerate(SHAPES, 1)]})

    wait_for("go-osc")
    end = time.time() + 60
    while True:  # the servers start with the script's settings
        try:
            get("/api?XPath=/vmix/version")
            break
        except OSError:
            if time.time() > end:
                raise
            time.sleep(0.1)
    feedback = Feedback()
    feedback.start()
    while feedback.packets == 0 and time.time() < end:  # subscribed once the whole state comes
        feedback.s.sendto(padded(b"/kvn/subscribe") + padded(b","), ("127.0.0.1", osc_port))
        time.sleep(0.2)
    osc = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    result["osc"] = []
    for n, (_, shape) in enumerate(SHAPES, 1):
        osc.sendto(osc_call(n, raw_name("OSC", n, shape)), ("127.0.0.1", osc_port))
        result["osc"].append(read_back(n, expected["osc"][n - 1]))
    end = time.time() + 10
    wanted = {"/kvn/input/%d/name" % n: expected["osc"][n - 1] for n in range(1, 7)}
    while time.time() < end and any(feedback.names.get(a) != t for a, t in wanted.items()):
        time.sleep(0.05)
    result["feedback"] = {"names": [feedback.names.get(a) == t for a, t in wanted.items()],
                          "notUtf8": feedback.bad, "packets": feedback.packets}
    write("osc.json", result)

    wait_for("go-tcp")
    link = Tcp()
    result["tcp"] = []
    for n, (_, shape) in enumerate(SHAPES, 1):
        value = urllib.parse.quote(raw_name("TCP", n, shape)).encode()
        reply = link.function(b"SetInputName Input=%d&Value=" % n + value)
        entry = read_back(n, expected["tcp"][n - 1])
        entry["reply"] = reply
        result["tcp"].append(entry)
    # 1 MB values: a dynamic value takes one (repaired), a name refuses it.
    chunk = b"A" * 999 + b"\xff"
    big = chunk * 1000
    result["bigValueReply"] = link.function(b"SetDynamicValue1 Value=" + urllib.parse.quote(big).encode())
    status, body = get("/api?XPath=" + urllib.parse.quote("/vmix/dynamic/value1"))
    result["bigValue"] = {"status": status, "same": body == repaired(big).encode(), "bytes": len(body)}
    result["bigNameReply"] = link.function(b"SetInputName Input=1&Value=" + urllib.parse.quote(big).encode())
    result["bigApi"] = api_document()
    write("tcp.json", result)

    wait_for("go-keys")
    result["keys"] = []
    for n in range(1, 7):
        entry = {"reply": link.function(b"KeyPress Value=F%d" % (12 + n))}
        entry.update(read_back(n, expected["key"][n - 1]))
        result["keys"].append(entry)
    write("keys.json", result)

    # The script's preset with every text made ill-formed (NUL aside, which
    # JSON cannot hold raw): each value starts with the next byte shape.
    good = os.path.join(work, "good.kavr")
    wait_for("go-bad")
    with open(good, "rb") as f:
        document = json.load(f)
    shapes = [shape for _, shape in SHAPES[:5]]
    count = [0]

    def spoil(value):
        if isinstance(value, dict):
            return {k: spoil(v) for k, v in value.items()}
        if isinstance(value, list):
            return [spoil(v) for v in value]
        if isinstance(value, str):
            count[0] += 1
            return shapes[count[0] % 5].decode("utf-8", "surrogateescape") + value
        return value
    text = json.dumps(spoil(document), ensure_ascii=False).encode("utf-8", "surrogateescape")
    bad = os.path.join(work, "bad.kavr")
    with open(bad, "wb") as f:
        f.write(text)
    write("bad.json", {"path": bad, "texts": count[0]})

    wait_for("go-end")
    result["endApi"] = api_document()
    write("end.json", result)
except Exception as e:  # the script reports whatever went wrong
    result["exception"] = repr(e)
    for phase in ("osc", "tcp", "keys", "bad", "end"):
        if not os.path.exists(os.path.join(work, phase + ".json")):
            write(phase + ".json", result)
