#!/usr/bin/python3
"""The judge of plain_texts.js beside the program: every reader the FIFO
WORK/names.fifo ever has, and the program's memory.

A reader that opens the FIFO waits for a writer: each time one does, this
opens the write side without waiting (which only succeeds while a reader
has it open), counts it in WORK/fifo-readers.txt and closes it at once, so
that the reader reads the end and goes on (the program's window is not
held for good; the script sees the count). Once the script wrote its
process id to WORK/program-pid.txt, a program whose resident memory passes
3 GB (a rich text reading /dev/zero) is killed, after WORK/memory-killed.txt
says so.
  plain_texts_watch.py WORK
"""
import errno
import os
import signal
import sys
import time

work = sys.argv[1]
fifo = os.path.join(work, "names.fifo")
readers = 0


def write(name, text):
    path = os.path.join(work, name)
    with open(path + ".part", "w") as out:
        out.write(text)
    os.replace(path + ".part", path)


def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0


write("fifo-readers.txt", "0")
pid = 0
open_now = False  # a reader counted that has not let go yet
while True:
    try:
        end = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        os.close(end)
        if not open_now:
            readers += 1
            write("fifo-readers.txt", str(readers))
        open_now = True
    except OSError as error:
        if error.errno not in (errno.ENXIO, errno.ENOENT):
            raise
        open_now = False
    if not pid:
        try:
            with open(os.path.join(work, "program-pid.txt")) as named:
                pid = int(named.read().strip() or 0)
        except (OSError, ValueError):
            pid = 0
    elif resident_mb(pid) > 3072:
        write("memory-killed.txt", "%d MB" % resident_mb(pid))
        os.kill(pid, signal.SIGKILL)
        pid = -1
    time.sleep(0.01)
