#!/usr/bin/python3
# The outside clients of call_doors.js against the program's call port:
#  - openssl s_client offers each TLS 1.2 suite with RSA authentication
#    alone, and TLS 1.3: which ones the server takes;
#  - plain HTTP with a guest link's query: where the redirect leads;
#  - a crowd of 256 sockets from 8 addresses (32 each, in 8 /24 blocks)
#    that begin a TLS record and send nothing more, then a guest from a
#    ninth address that fetches the guest page over HTTPS: how long it took
#    while the crowd held its sockets, and when the server closed them;
#  - a crowd of one address that opens slow sockets as fast as it can, and
#    a guest of the same /24 from another address fetching 32 pages: how
#    many it got.
# Writes its findings as WORK/client.json.
#   client.py <program address> <call port> <work folder>
import json, os, re, select, socket, ssl, subprocess, sys, time

host, port, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
result = {}

# The fast crowd: slow sockets from 10.77.1.2, each a begun TLS record, at
# most 64 held; says "churning" once 64 are open and, ended, how many it made.
CHURN = """
import signal, socket, sys
host, port = sys.argv[1], int(sys.argv[2])
held, made, running = [], 0, [True]
signal.signal(signal.SIGTERM, lambda *_: running.__setitem__(0, False))
while running[0]:
    try:
        s = socket.create_connection((host, port), timeout=5, source_address=("10.77.1.2", 0))
        s.sendall(b"\\x16\\x03\\x01")
        held.append(s)
        made += 1
        if made == 64:
            print("churning", flush=True)
    except OSError:
        pass
    while len(held) > 64:
        held.pop(0).close()
print(made, flush=True)
"""


def guest_page(source, timeout=10):
    """The status line of GET /call over TLS from `source`, and the seconds it took."""
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    started = time.monotonic()
    with socket.create_connection((host, port), timeout=timeout, source_address=(source, 0)) as raw:
        with context.wrap_socket(raw) as tls:
            tls.sendall(b"GET /call HTTP/1.1\r\nHost: %s:%d\r\n\r\n" % (host.encode(), port))
            answer = b""
            while True:
                chunk = tls.recv(65536)
                if not chunk:
                    break
                answer += chunk
    return answer.split(b"\r\n", 1)[0].decode(errors="replace"), time.monotonic() - started


def openssl(*options):
    """Whether s_client completed a handshake with these options, and the suite it got."""
    run = subprocess.run(["openssl", "s_client", "-connect", "%s:%d" % (host, port), "-bind", "10.77.0.2:0"]
                         + list(options), stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=15)
    found = re.search(r"Cipher is (\S+)", run.stdout)
    suite = found.group(1) if found else ""
    return suite not in ("", "(NONE)"), suite


try:
    end = time.time() + 60
    while True:
        try:
            result["page"] = guest_page("10.77.0.2", 5)[0]
            break
        except OSError:
            if time.time() > end:
                raise
            time.sleep(0.1)

    listing = subprocess.run(["openssl", "ciphers", "-v", "ALL:COMPLEMENTOFALL:@SECLEVEL=0"],
                             capture_output=True, text=True, check=True).stdout.splitlines()
    taken, refused = [], []
    for line in listing:
        fields = line.split()
        name, protocol = fields[0], fields[1]
        facts = dict(f.split("=", 1) for f in fields[2:] if "=" in f)
        if protocol == "TLSv1.3" or facts.get("Au") not in ("RSA",):
            continue  # the certificate is RSA: no other suite can be agreed
        ok, suite = openssl("-tls1_2", "-cipher", name + ":@SECLEVEL=0")
        (taken if ok else refused).append({"name": name, "kx": facts.get("Kx"), "mac": facts.get("Mac"),
                                           "enc": facts.get("Enc")})
    result["taken12"], result["refused12"] = taken, len(refused)
    result["tls13"] = openssl("-tls1_3")

    plain = socket.create_connection((host, port), timeout=10, source_address=("10.77.0.2", 0))
    plain.sendall(b"GET /call?pw=s%20x&fp=ab HTTP/1.1\r\nHost: " + ("%s:%d" % (host, port)).encode() + b"\r\n\r\n")
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = plain.recv(4096)
        if not chunk:
            break
        head += chunk
    plain.close()
    location = [l for l in head.decode(errors="replace").split("\r\n") if l.lower().startswith("location:")]
    result["redirect"] = location[0].split(":", 1)[1].strip() if location else ""

    crowd, began = [], {}
    opened = time.monotonic()
    for block in range(1, 9):
        for _ in range(32):
            s = socket.create_connection((host, port), timeout=10, source_address=("10.77.%d.2" % block, 0))
            s.sendall(b"\x16\x03\x01")  # a TLS record begun, never finished
            crowd.append(s)
            began[s] = time.monotonic()
    time.sleep(0.5)  # the server has taken them all by now
    status, seconds = guest_page("10.77.9.2")
    result["guest"] = {"status": status, "seconds": seconds, "afterCrowdMs": int((time.monotonic() - opened) * 1000)}

    # The server ends the crowd: each socket reads its end.
    closed, left = [], list(crowd)
    deadline = time.monotonic() + 20
    while left and time.monotonic() < deadline:
        readable, _, _ = select.select(left, [], [], 0.2)
        for s in readable:
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if not data:
                closed.append(time.monotonic() - began[s])  # from its own start: a busy machine opens slowly
                left.remove(s)
                s.close()
    result["crowdClosed"] = len(closed)
    result["crowdLastClosedS"] = max(closed) if closed else None
    for s in left:
        s.close()

    # A crowd of one address (10.77.1.2) that opens slow sockets as fast as
    # it can, in a process of its own, and a guest of the same /24
    # (10.77.1.3) asking 32 times meanwhile.
    churn = subprocess.Popen([sys.executable, "-c", CHURN, host, str(port)], stdout=subprocess.PIPE, text=True)
    assert churn.stdout.readline().strip() == "churning"
    answers = []
    for _ in range(32):
        try:
            answers.append(guest_page("10.77.1.3")[0])
        except OSError as e:
            answers.append(repr(e))
    churn.terminate()
    churned = int(churn.communicate(timeout=20)[0].strip() or 0)
    result["neighbour"] = {"answered": answers.count("HTTP/1.1 200 OK"), "churned": churned,
                           "other": [a for a in answers if a != "HTTP/1.1 200 OK"][:3]}
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
out = os.path.join(work, "client.json")
with open(out + ".part", "w") as f:
    json.dump(result, f)
os.replace(out + ".part", out)
