#!/usr/bin/python3
# A phone or another machine asking the program's /api on <port>: a new
# connection and one GET every 100 ms from its first answer on, each
# call's time in seconds (or "timeout" past 2 s) a line of <times file>.
# Once <pid file> names the program, a line is "wall gui own": what the
# program's GUI thread ran on a processor during the call (it has no part
# in the answer) and the time less what the threads that answered waited
# for a processor meanwhile: the program's HTTP workers ("kvn-http") and
# this poller itself (their scheduler statistics). On a loaded machine
# that wait is the scheduler's; a wait for the GUI thread stays in it in
# full. With <marks file>, each answer also goes there as "sent answered
# status title": the moments (time.monotonic(), CLOCK_MONOTONIC) it was
# asked and answered and the title of the show's first input, for a judge
# that places answers within the program's own marks. Beside <times file>,
# <times file>.gui has a line for each of its lines: what the GUI thread
# ran between the end of the call before and the start of this one, and
# that window's length (api_window weighs the GUI thread's time in the
# calls against it). With <path>, or KVN_API_POLL_PATH when it is not
# given, it asks that instead of /api ("/api/kavren"; the marks then show
# "-" for the title).
#   api_poller.py <port> <times file> [<pid file> [<marks file> [<path>]]]
import http.client, os, re, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_times import GuiWindows, gui_times_ns, named_threads, own_times_ns, program_pid, waited_ns

port, times = int(sys.argv[1]), sys.argv[2]
pid_file = sys.argv[3] if len(sys.argv) > 3 else ""
marks = sys.argv[4] if len(sys.argv) > 4 else ""
path = sys.argv[5] if len(sys.argv) > 5 else (os.environ.get("KVN_API_POLL_PATH") or "/api")
try:
    os.nice(-10)  # a peer on another machine waits for no processor of ours
except OSError:
    pass
TITLE = re.compile(rb'<input [^>]*?title="([^"]*)"')


answered = False
windows = GuiWindows(times)
while True:
    pid = program_pid(pid_file) if pid_file else None
    pool = named_threads(pid, "kvn-http") if pid else []
    gui_before = gui_times_ns(pid) if pid else None
    windows.call_starts(gui_before)
    pool_before = waited_ns(pool)
    own_before = own_times_ns()
    sent = time.monotonic()
    status, body = None, b""
    try:
        link = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
        link.request("GET", path)
        reply = link.getresponse()
        status, body = reply.status, reply.read()
        link.close()
    except (OSError, http.client.HTTPException) as error:
        status = "timeout" if isinstance(error, TimeoutError) or "timed out" in str(error) else None
    got = time.monotonic()
    took = got - sent
    own_after = own_times_ns()
    gui_after = gui_times_ns(pid) if pid else None
    windows.call_ended(gui_after)
    # A worker started meanwhile waited within the call alone.
    pool_after = waited_ns(pool + [f for f in named_threads(pid, "kvn-http") if f not in pool]) if pid else 0
    if status == 200:
        answered = True
        with open(times, "a") as out:
            if gui_before and gui_after and own_before and own_after:
                waited = (pool_after - pool_before + own_after[1] - own_before[1]) / 1e9
                out.write("%.6f %.6f %.6f\n" % (took, (gui_after[0] - gui_before[0]) / 1e9, max(took - waited, 0)))
            else:
                out.write("%.6f\n" % took)
        windows.write()
        if marks:
            title = TITLE.search(body)
            with open(marks, "a") as out:
                out.write("%.6f %.6f 200 %s\n" % (sent, got, title.group(1).decode() if title else "-"))
    elif status == "timeout" and answered:
        with open(times, "a") as out:
            out.write("timeout\n")
        windows.write()
    time.sleep(0.1)
