#!/bin/bash
# A Custom input's script that forks as it loads: 50 children, and one more
# whose own child leaves the group with a session of its own. Each run of
# it writes its process group and the ids it started to first.txt (the
# first run) or second.txt.
set -e
printf "%s" "$WORK" >work-folder.txt
cat >forks.py <<'PY'
import os
import time

import kvn

folder = os.path.dirname(os.path.abspath(__file__))


def forked(body):
    pid = os.fork()
    if pid == 0:
        try:
            body()
        finally:
            os._exit(0)
    return pid


def asleep():
    time.sleep(3600)


def leaves_the_group():
    os.setsid()
    asleep()


reader, writer = os.pipe()


def keeps_a_grandchild():
    os.write(writer, str(forked(leaves_the_group)).encode())
    asleep()


started = [forked(asleep) for _ in range(50)]
started.append(forked(keeps_a_grandchild))
started.append(int(os.read(reader, 32)))
try:
    out = os.open(os.path.join(folder, "first.txt"), os.O_CREAT | os.O_EXCL | os.O_WRONLY)
except FileExistsError:
    out = os.open(os.path.join(folder, "second.txt"), os.O_CREAT | os.O_TRUNC | os.O_WRONLY)
os.write(out, " ".join(str(n) for n in [os.getpgrp()] + started).encode())
os.close(out)


def process(frame):
    if frame.out is None:
        return False
    frame.out[:, :, :] = (0, 0, 255, 255)
    return True
PY
