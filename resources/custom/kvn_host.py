"""The child process of a Kavren custom input.

One JSON object per line on stdin and stdout ("t" names the message). The
real stdout carries only the protocol: the script's prints go to stderr,
which the program logs.
"""
import json
import mmap
import os
import platform
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

_protocol = sys.stdout
sys.stdout = sys.stderr


def send(message):
    _protocol.write(json.dumps(message, separators=(",", ":"), ensure_ascii=False) + "\n")
    _protocol.flush()


def _die_with_parent():
    # Linux: end with the program even when it is killed.
    try:
        import ctypes
        import signal
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_PDEATHSIG = 1
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    except Exception:
        pass


class Host:
    def __init__(self, np):
        import kvn
        self.np = np
        self.kvn = kvn
        self.process = None
        self.values = {}
        self.map = None
        self.out = None
        self.inputs = {}
        self.sounds = {}
        self.sound_out = None
        self.w = self.h = 0

    def load(self, message):
        path = message.get("script", "")
        self.kvn._reset()
        self.process = None
        err = ""
        try:
            with open(path, "rb") as f:
                source = f.read()
            code = compile(source, path, "exec")
            namespace = {"__name__": "__kvn_script__", "__file__": path}
            exec(code, namespace)
            self.process = namespace.get("process")
        except SyntaxError as e:
            err = "%s, line %s: %s" % (os.path.basename(path), e.lineno, e.msg)
        except Exception as e:
            err = self._error_text(e)
        send({"t": "ready", "ports": list(self.kvn._ports), "controls": list(self.kvn._controls), "err": err})

    def config(self, message):
        self._unmap()
        try:
            self.w, self.h = int(message.get("w", 0)), int(message.get("h", 0))
            self.values = dict(message.get("values") or {})
            path, size = message.get("shm", ""), int(message.get("size", 0))
            if path and size > 0:
                with open(path, "r+b") as f:
                    self.map = mmap.mmap(f.fileno(), size)
                picture = self.w * self.h * 4
                self.out = self.np.ndarray((self.h, self.w, 4), self.np.uint8, self.map, int(message.get("out", 0)))
                self.inputs = {
                    p["name"]: self.np.ndarray((self.h, self.w, 4), self.np.uint8, self.map, int(p["off"]))
                    for p in message.get("video", [])
                    if int(p["off"]) + picture <= size
                }
                frames = int(message.get("amax", 48000))
                sound = frames * 2 * 4
                self.sounds = {
                    p["name"]: self.np.ndarray((frames, 2), self.np.float32, self.map, int(p["off"]))
                    for p in message.get("audio", [])
                    if int(p["off"]) + sound <= size
                }
                if "aout" in message and int(message["aout"]) + sound <= size:
                    self.sound_out = self.np.ndarray((frames, 2), self.np.float32, self.map, int(message["aout"]))
            send({"t": "configured"})
        except Exception as e:
            self._unmap()
            send({"t": "configured", "err": "Cannot map the shared memory: %s" % e})

    def frame(self, message):
        if "values" in message:
            self.values = dict(message["values"])
        started = time.perf_counter()
        answer = {"t": "done"}
        samples = max(0, int(message.get("samples", 0)))
        f = self.kvn.Frame(message.get("n", 0), message.get("time", 0.0), self.values, message.get("events", []),
                           message.get("live", False), message.get("preview", False), self.out,
                           {k: v for k, v in self.inputs.items() if message.get("video", {}).get(k)}, self.w, self.h)
        f.samples = samples
        f.sounds = f.audio = {k: v[:samples] for k, v in self.sounds.items()}
        f.sound_out = self.sound_out[:samples] if self.sound_out is not None else None
        try:
            if self.process is not None:
                result = self.process(f)
                answer["video"] = bool(result) or bool(f.picture)
                answer["premul"] = bool(f.premultiplied)
                answer["audio"] = bool(f.sound)
            if f.changes:
                answer["set"] = f.changes
        except Exception as e:
            answer = {"t": "done", "err": self._error_text(e)}
        answer["ms"] = (time.perf_counter() - started) * 1000.0
        send(answer)

    def _error_text(self, e):
        frames = traceback.extract_tb(e.__traceback__)
        where = next((fr for fr in reversed(frames) if fr.filename != __file__), None)
        line = " (line %d)" % where.lineno if where else ""
        return "%s: %s%s" % (type(e).__name__, e, line)

    def _unmap(self):
        self.out = None
        self.inputs = {}
        self.sounds = {}
        self.sound_out = None
        if self.map is not None:
            try:
                self.map.close()
            except BufferError:
                pass  # a view the script kept: released with it
            self.map = None


def main():
    _die_with_parent()
    try:
        import numpy as np
    except Exception:
        send({"t": "fatal", "code": "numpy",
              "err": "numpy is not installed for this Python (%s)." % sys.executable})
        return 1
    send({"t": "hello", "python": platform.python_version(), "numpy": np.__version__})
    host = Host(np)
    handlers = {"load": host.load, "config": host.config, "frame": host.frame}
    for line in sys.stdin:
        try:
            message = json.loads(line)
        except ValueError:
            continue
        if not isinstance(message, dict):
            continue
        kind = message.get("t")
        if kind == "quit":
            break
        handler = handlers.get(kind)
        if handler:
            handler(message)
    return 0


if __name__ == "__main__":
    sys.exit(main())
