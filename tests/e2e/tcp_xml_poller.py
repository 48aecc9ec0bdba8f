#!/usr/bin/python3
# A control surface on the TCP API: once the program listens on <port>, it
# keeps one connection, asks "XML" every 100 ms (or each of <commands> in
# turn, "XML,TALLY") and writes each reply's time in seconds to <times
# file>, with what the program's GUI thread ran meanwhile and the time less
# what the threads that answered waited for a processor (the program's TCP
# threads, named "kvn-tcp", and the poller, as api_poller.py judges /api)
# once <pid file> names the program; "timeout" for a reply that took over
# 2 s. A reply that is not one whole document ("XML <bytes>", then that
# many bytes ending in "</vmix>") or tally ("TALLY OK <digits>") goes to
# <times file>.errors and ends the poller. <times file>.gui holds the GUI
# thread's time between calls, as api_poller.py writes it. With <marks
# file>, each answer also goes there as "sent answered command" on the
# monotonic clock, for a judge that places answers within the program's
# marks.
#   tcp_xml_poller.py <port> <times file> <pid file> [<marks file> [<commands>]]
import os, re, socket, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_times import GuiWindows, gui_times_ns, named_threads, own_times_ns, program_pid, waited_ns

port, times, pid_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
marks = sys.argv[4] if len(sys.argv) > 4 else ""
commands = (sys.argv[5] if len(sys.argv) > 5 else "XML").split(",")
TALLY = re.compile(rb"^TALLY OK [0-2]*$")
try:
    os.nice(-10)  # a peer on another machine waits for no processor of ours
except OSError:
    pass


def fail(text):
    with open(times + ".errors", "a") as out:
        out.write(text + "\n")
    sys.exit(1)


def program_ending():
    """Whether the program goes within 10 s (its TCP API closes every
    connection as it quits): a zombie or no process at all."""
    pid = program_pid(pid_file)
    for _ in range(100):
        try:
            with open("/proc/%s/stat" % pid) as stat:
                if stat.read().rpartition(")")[2].split()[0] in ("Z", "X"):
                    return True
        except (OSError, IndexError, TypeError):
            return True
        time.sleep(0.1)
    return False


def closed():
    """The connection closed: the end when the program quits, else a fault."""
    if program_ending():
        sys.exit(0)
    fail("the program closed the connection")


class Link:
    """One connection, read into a buffer of its own: a document of
    megabytes goes straight into its bytes."""

    def __init__(self):
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port), timeout=2)
                break
            except (ConnectionRefusedError, socket.timeout):
                time.sleep(0.1)
        self.pending = bytearray()
        if not self.line().startswith(b"VERSION OK"):
            fail("no greeting")

    def more(self):
        chunk = self.socket.recv(1 << 20)
        if not chunk:
            closed()
        self.pending += chunk

    def line(self):
        while b"\n" not in self.pending:
            self.more()
        line, _, rest = bytes(self.pending).partition(b"\n")
        self.pending = bytearray(rest)
        return line

    def read(self, count):
        body = bytearray(count)
        view = memoryview(body)
        got = min(len(self.pending), count)
        view[:got] = self.pending[:got]
        del self.pending[:got]
        while got < count:
            n = self.socket.recv_into(view[got:])
            if n == 0:
                closed()
            got += n
        return body


def ask(command):
    """The reply's check: none when it was whole."""
    link.socket.sendall(command.encode() + b"\r\n")
    head = link.line()
    if command == "TALLY":
        return None if TALLY.match(head.rstrip(b"\r")) else "the reply %r" % head[:80]
    if not head.startswith(b"XML "):
        return "the reply began %r" % head[:80]
    body = link.read(int(head[4:]))
    if not body.endswith(b"</vmix>\r\n"):
        return "a document of %d bytes ending %r" % (len(body), bytes(body[-40:]))
    return None


link = Link()
windows = GuiWindows(times)
turn = 0
while True:
    command = commands[turn % len(commands)]
    turn += 1
    pid = program_pid(pid_file)
    before = gui_times_ns(pid) if pid else None
    answering = named_threads(pid, "kvn-tcp") if pid else []
    answering_before = waited_ns(answering)
    own_before = own_times_ns()
    windows.call_starts(before)
    started = time.monotonic()
    try:
        problem = ask(command)
    except socket.timeout:
        with open(times, "a") as out:
            out.write("timeout\n")
        windows.call_ended(None)
        windows.write()
        link.socket.close()
        link = Link()
        continue
    except (BrokenPipeError, ConnectionResetError):
        closed()
    answered = time.monotonic()
    took = answered - started
    after = gui_times_ns(pid) if pid else None
    own_after = own_times_ns()
    windows.call_ended(after)
    if problem:
        fail(problem)
    # A thread of the pool started meanwhile waited within the call alone.
    answering_after = waited_ns(answering + [t for t in named_threads(pid, "kvn-tcp") if t not in answering]) if pid else 0
    with open(times, "a") as out:
        if before is not None and after is not None and own_before and own_after:
            waited = (answering_after - answering_before + own_after[1] - own_before[1]) / 1e9
            out.write("%.6f %.6f %.6f\n" % (took, (after[0] - before[0]) / 1e9, max(took - waited, 0)))
        else:
            out.write("%.6f\n" % took)
    windows.write()
    if marks:
        with open(marks, "a") as out:
            out.write("%.6f %.6f %s\n" % (started, answered, command))
    time.sleep(0.1)
