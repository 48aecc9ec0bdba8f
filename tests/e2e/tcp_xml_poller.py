#!/usr/bin/python3
# A control surface on the TCP API: once the program listens on <port>, it
# keeps one connection, asks "XML" every 100 ms and writes each reply's
# time in seconds to <times file>, with what the program's GUI thread ran
# meanwhile and the time less what it spent waiting for a processor (as
# api_poller.sh does) once <pid file> names the program; "timeout" for a reply that took
# over 2 s. A reply that is not one whole document ("XML <bytes>", then
# that many bytes ending in "</vmix>") goes to <times file>.errors and
# ends the poller. <times file>.gui holds the GUI thread's time between
# calls, as api_poller.py writes it.
#   tcp_xml_poller.py <port> <times file> <pid file>
import os, socket, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_times import GuiWindows, gui_times_ns, program_pid

port, times, pid_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
try:
    os.nice(-10)  # a peer on another machine waits for no processor of ours
except OSError:
    pass


def fail(text):
    with open(times + ".errors", "a") as out:
        out.write(text + "\n")
    sys.exit(1)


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
            fail("the program closed the connection")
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
                fail("the program closed the connection")
            got += n
        return body


link = Link()
windows = GuiWindows(times)
while True:
    pid = program_pid(pid_file)
    before = gui_times_ns(pid) if pid else None
    windows.call_starts(before)
    started = time.monotonic()
    try:
        link.socket.sendall(b"XML\r\n")
        head = link.line()
        if not head.startswith(b"XML "):
            fail("the reply began %r" % head[:80])
        body = link.read(int(head[4:]))
    except socket.timeout:
        with open(times, "a") as out:
            out.write("timeout\n")
        windows.call_ended(None)
        windows.write()
        link.socket.close()
        link = Link()
        continue
    took = time.monotonic() - started
    after = gui_times_ns(pid) if pid else None
    windows.call_ended(after)
    if not body.endswith(b"</vmix>\r\n"):
        fail("a document of %d bytes ending %r" % (len(body), bytes(body[-40:])))
    with open(times, "a") as out:
        if before is not None and after is not None:
            ran, waited = ((a - b) / 1e9 for a, b in zip(after, before))
            out.write("%.6f %.6f %.6f\n" % (took, ran, max(took - waited, 0)))
        else:
            out.write("%.6f\n" % took)
    windows.write()
    time.sleep(0.1)
