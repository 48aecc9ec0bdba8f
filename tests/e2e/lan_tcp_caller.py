#!/usr/bin/python3
# A controller on the LAN with no login, inside the run's network namespace
# (netns.sh): for each request file WORK/lan-ask-<n> (n from 1) that a
# script writes, it sends its line from the LAN peer's address 10.77.0.2
# to the program's TCP API at 10.77.0.1 and writes the answer's FUNCTION
# line to WORK/lan-answer-<n>. A request "link <target> <path>" instead
# puts the link <path> to <target> in place of whatever <path> was, as
# another account of the computer would between the calls, and answers
# "linked". A request "background <request>" answers "started" at once and
# serves the next ones meanwhile; what <request> brings goes to
# WORK/lan-later-<n> once it comes. Other requests, with the ports of
# WORK/test-peers.json:
#   http <path>       a GET of the web server from the LAN address: "<status> <body>"
#   post <path> <file>  a POST of the file's bytes (in WORK) from there, answered alike
#   osc <json>        one datagram to the OSC port from the LAN address, the
#                     messages [[address, [text, ...]], ...] (two or more as a
#                     bundle): the first /kvn/error or /kvn/pong it brings,
#                     "<address> <text> | <text>", or "(no reply)" after a
#                     minute
#   own <request>     an http, post or TCP (a FUNCTION … line) request on
#                     loopback as this program's own user
#   other <request>   the same as another account of the computer (uid
#                     4242, as root only; "(not root)" otherwise)
# file_doors/client.py asks the TCP API through function_answer too.
#   lan_tcp_caller.py <tcp port> <work folder>
import json, os, socket, struct, subprocess, sys, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from osc_wire import message, padded, sender, strings  # noqa: E402

program, lan_address = "10.77.0.1", "10.77.0.2"


def function_answer(port, line, timeout=120, host=program, source=lan_address):
    """The FUNCTION line the TCP API at `host` answers to `line` sent from
    `source` (the LAN peer's address; None: the kernel's choice), past its
    greeting; it waits up to a minute for the API to listen."""
    end = time.time() + 60
    while True:
        try:
            s = socket.create_connection((host, port), timeout=timeout,
                                         source_address=(source, 0) if source else None)
            break
        except ConnectionRefusedError:
            if time.time() > end:
                raise
            time.sleep(0.1)
    with s:
        s.sendall(line.encode() + b"\r\n")
        for reply in s.makefile("rb"):
            if reply.startswith(b"FUNCTION") or b" ER " in reply:
                return reply.decode(errors="replace").strip()
    return ""


def ports(work):
    with open(os.path.join(work, "test-peers.json")) as f:
        return json.load(f)


def http_answer(port, path, host=program, source=lan_address, as_other=False, body=None):
    """"<status> <body>" of a GET from `source` (None: loopback as is), or
    a POST of the file `body`."""
    args = ["curl", "-s", "-m", "60", "-w", "\n%{http_code}"]
    if body:
        args += ["--data-binary", "@" + body]
    if as_other:
        args = ["setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"] + args
    if source:
        args += ["--interface", source]
    done = subprocess.run(args + ["http://%s:%d%s" % (host, port, path)], capture_output=True, text=True)
    body, _, status = done.stdout.rpartition("\n")
    return status + " " + body


def osc_answer(port, messages):
    packets = [message(address, *texts) for address, texts in messages]
    if len(packets) == 1:
        datagram = packets[0]
    else:
        datagram = padded(b"#bundle") + struct.pack(">Q", 1) + b"".join(struct.pack(">i", len(p)) + p for p in packets)
    # The state feedback the program sends its last sender is no reply.
    end = time.time() + 60
    with sender(lan_address) as s:
        s.settimeout(1)
        s.sendto(datagram, (program, port))
        while time.time() < end:
            try:
                address, texts = strings(s.recv(65536))
            except socket.timeout:
                continue
            if address in ("/kvn/error", "/kvn/pong"):
                return address + " " + " | ".join(texts)
    return "(no reply)"


def answer(line, work):
    words = line.split(" ", 1)
    rest = words[1] if len(words) > 1 else ""
    if words[0] == "link":
        target, path = rest.split(" ")
        return flip(target, path)
    if words[0] == "http":
        return http_answer(ports(work)["web"], rest)
    if words[0] == "post":
        path, file = rest.split(" ")
        return http_answer(ports(work)["web"], path, body=os.path.join(work, file))
    if words[0] == "osc":
        return osc_answer(ports(work)["osc"], json.loads(rest))
    if words[0] in ("own", "other"):
        if words[0] == "other" and os.getuid() != 0:
            return "(not root)"
        kind, _, request = rest.partition(" ")
        if kind == "http":
            return http_answer(ports(work)["web"], request, host="127.0.0.1", source=None, as_other=words[0] == "other")
        if kind == "post":
            path, file = request.split(" ")
            return http_answer(ports(work)["web"], path, host="127.0.0.1", source=None, as_other=words[0] == "other",
                               body=os.path.join(work, file))
        if words[0] == "other":  # the TCP API is asked by a child of that account
            done = subprocess.run(["setpriv", "--reuid=4242", "--regid=4242", "--clear-groups", sys.executable, __file__,
                                   "--own-tcp", str(ports(work)["tcp"]), rest], capture_output=True, text=True)
            return done.stdout.strip()
        return function_answer(ports(work)["tcp"], rest, host="127.0.0.1", source=None)
    return function_answer(int(sys.argv[1]), line)


def flip(target, path):
    part = path + ".flip"
    if os.path.lexists(part):
        os.remove(part)
    os.symlink(target, part)
    os.replace(part, path)
    return "linked"


def written(work, name, said):
    """`said` as WORK/<name>, whole once it is there."""
    part = os.path.join(work, name + ".part")
    with open(part, "w") as f:
        f.write(said)
    os.replace(part, os.path.join(work, name))


def answered(line, work, name):
    try:
        said = answer(line, work)
    except Exception as error:  # the script reads what went wrong
        said = "(failed: %r)" % (error,)
    written(work, name, said)


def serve(port, work):
    n = 1
    while True:
        ask = os.path.join(work, "lan-ask-%d" % n)
        while not os.path.exists(ask):
            time.sleep(0.05)
        with open(ask) as f:
            line = f.read().strip()
        if line.startswith("background "):
            threading.Thread(target=answered, args=(line.split(" ", 1)[1], work, "lan-later-%d" % n),
                             daemon=True).start()
            written(work, "lan-answer-%d" % n, "started")
        else:
            answered(line, work, "lan-answer-%d" % n)
        n += 1


if __name__ == "__main__":
    if sys.argv[1] == "--own-tcp":  # a TCP line on loopback as whoever runs this
        print(function_answer(int(sys.argv[2]), sys.argv[3], host="127.0.0.1", source=None))
    else:
        serve(int(sys.argv[1]), sys.argv[2])
