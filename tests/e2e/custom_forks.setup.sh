#!/bin/bash
# A Custom input's script that forks as it loads: 50 children, and one more
# whose own child leaves the group with a session of its own. Each run of
# it writes its process group and the ids it started to first.txt (the
# first run) or second.txt, each whole once it appears.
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
# The first run claims first.txt; each file is renamed into place whole,
# as the script waits for it to appear and reads it at once.
try:
    os.close(os.open(os.path.join(folder, "first.claim"), os.O_CREAT | os.O_EXCL | os.O_WRONLY))
    name = "first.txt"
except FileExistsError:
    name = "second.txt"
part = os.path.join(folder, name + ".part")
with open(part, "w") as out:
    out.write(" ".join(str(n) for n in [os.getpgrp()] + started))
os.rename(part, os.path.join(folder, name))


def process(frame):
    if frame.out is None:
        return False
    frame.out[:, :, :] = (0, 0, 255, 255)
    return True
PY
