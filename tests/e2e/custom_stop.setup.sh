# A script that ignores the quit line: the first child to run it writes its
# process id to hung.pid and sleeps in its first frame; every later child
# paints green and writes its id to painting.pid.
set -e
printf "%s" "$WORK" >work-folder.txt
cat >stubborn.py <<'PY'
import os
import signal
import time

import kvn

folder = os.path.dirname(os.path.abspath(__file__))
hung = os.path.join(folder, "hung.pid")
signal.signal(signal.SIGTERM, signal.SIG_IGN)


def process(frame):
    if not os.path.exists(hung):
        with open(hung + ".part", "w") as f:
            f.write(str(os.getpid()))
        os.rename(hung + ".part", hung)
        time.sleep(3600)
    with open(os.path.join(folder, "painting.pid"), "w") as f:
        f.write(str(os.getpid()))
    if frame.out is None:
        return False
    frame.out[:, :, :] = (0, 255, 0, 255)
    return True
PY
