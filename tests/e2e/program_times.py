# What the program's threads and a peer's own thread spent on a processor
# and waiting for one, from the scheduler's statistics, for the judges of
# an answer's own time (api_poller.py, tcp_xml_poller.py).
import os
import time


def schedstat(path):
    """Time on a processor and in the run queue so far, in ns; None when gone."""
    try:
        with open(path) as stat:
            run, wait = stat.read().split()[:2]
            return int(run), int(wait)
    except (OSError, ValueError):
        return None


def gui_times_ns(pid):
    """The GUI thread's (the program's first thread)."""
    return schedstat("/proc/%s/task/%s/schedstat" % (pid, pid))


def own_times_ns():
    """The calling thread's."""
    return schedstat("/proc/thread-self/schedstat")


def program_pid(pid_file):
    """The program's id once the script has written it, else None."""
    try:
        with open(pid_file) as f:
            return f.read().strip() or None
    except OSError:
        return None


def named_threads(pid, name):
    """The schedstat files of the program's threads of that name."""
    found = []
    try:
        tasks = os.listdir("/proc/%s/task" % pid)
    except OSError:
        return found
    for tid in tasks:
        try:
            with open("/proc/%s/task/%s/comm" % (pid, tid)) as comm:
                if comm.read().strip() == name:
                    found.append("/proc/%s/task/%s/schedstat" % (pid, tid))
        except OSError:
            pass
    return found


def waited_ns(files):
    """What the threads of those files waited for a processor so far, together."""
    return sum(stat[1] for stat in map(schedstat, files) if stat)


class GuiWindows:
    """What the GUI thread ran in the window between one call's end and the
    next one's start, a line of <times file>.gui ("ran seconds", "- -"
    before the first such window) for each line of <times file>: beside the
    calls' own figures it tells the GUI thread's pace while nothing is
    asked, which a busy machine moves as much as the calls'."""

    def __init__(self, times):
        self.path = times + ".gui"
        self.ended = None  # (monotonic seconds, the GUI thread's run in ns) at the last call's end
        self.line = "- -"

    def call_starts(self, gui):
        now = time.monotonic()
        if self.ended and gui:
            self.line = "%.6f %.6f" % ((gui[0] - self.ended[1]) / 1e9, now - self.ended[0])
        else:
            self.line = "- -"

    def call_ended(self, gui):
        self.ended = (time.monotonic(), gui[0]) if gui else None

    def write(self):
        with open(self.path, "a") as out:
            out.write(self.line + "\n")
