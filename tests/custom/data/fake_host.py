"""A stand-in for the custom inputs' host script, for the worker's tests.

KVN_FAKE_HOST names how it misbehaves; without it, it plays the protocol
straight: one video port "cam" and one slider "level", and every "done"
paints the result picture with the bytes 10, 20, 30, 255.
"""
import json
import mmap
import os
import sys
import time

mode = os.environ.get("KVN_FAKE_HOST", "")
frames_left = int(os.environ.get("KVN_FAKE_FRAMES", "3"))


def send(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


if mode == "silent":
    sys.stdin.read()
    sys.exit(0)
if mode == "fatal":
    send({"t": "fatal", "code": "numpy", "err": "numpy is missing"})
    sys.exit(1)
if mode == "garbage":
    sys.stdout.write("not json\n[1, 2]\n{\"t\": \n\"text\"\n")
if mode == "stderr":
    sys.stderr.write("x" * 100000)
    sys.stderr.flush()
send({"t": "hello", "python": "3.0.fake", "numpy": "0.fake"})

shm = None
out = 0
size = 0
for line in sys.stdin:
    message = json.loads(line)
    kind = message.get("t")
    if kind == "quit":
        break
    if kind == "load":
        if mode == "never_ready":
            continue
        if mode == "slow_ready":
            time.sleep(1.0)
        if mode == "forks":
            # Children in the group, and one that left it with a session of
            # its own below a child that stays: all end with the input.
            pids = []
            for _ in range(5):
                pid = os.fork()
                if pid == 0:
                    time.sleep(3600)
                    os._exit(0)
                pids.append(pid)
            reader, writer = os.pipe()
            pid = os.fork()
            if pid == 0:
                grandchild = os.fork()
                if grandchild == 0:
                    os.setsid()
                    time.sleep(3600)
                    os._exit(0)
                os.write(writer, str(grandchild).encode())
                time.sleep(3600)
                os._exit(0)
            pids.append(pid)
            pids.append(int(os.read(reader, 32)))
            with open(os.environ["KVN_FAKE_PIDS"], "w") as f:
                f.write(" ".join(str(p) for p in pids))
        if mode == "huge":
            sys.stdout.write("a" * (65 << 20))
            sys.stdout.flush()
            time.sleep(3600)
        if mode == "garbage":
            send({"t": "configured"})  # an answer of another kind is skipped
        send({"t": "ready", "ports": [{"name": "cam"}, {"name": ""}, 5],
              "controls": [{"name": "level", "type": "slider", "default": 0.5}]})
    elif kind == "config":
        with open(message["shm"], "r+b") as f:
            shm = mmap.mmap(f.fileno(), message["size"])
        out = message["out"]
        size = message["w"] * message["h"] * 4
        send({"t": "configured"})
    elif kind == "frame":
        if mode == "hang":
            once = os.environ.get("KVN_FAKE_HANG_ONCE", "")
            if not once or not os.path.exists(once):
                if once:
                    open(once, "w").close()
                time.sleep(3600)
        if mode == "exit" and frames_left == 0:
            sys.stderr.write("leaving now\n")
            sys.exit(3)
        frames_left -= 1
        shm[out:out + size] = bytes([10, 20, 30, 255]) * (size // 4)
        send({"t": "done", "video": True, "ms": 1.5})
