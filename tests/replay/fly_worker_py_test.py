"""The fly-through worker program on its own, as Kavren runs it.

    fly_worker_py_test.py <kvn_fly.py>

Calibration: synthetic projections of court landmarks (on the floor and at
rim height) through a known camera give back its K, R and t, within 0.5 px
of reprojection. Rendering: a "3D" and a "Dummy" fly-through of two camera
clips are Motion JPEG .avi files that ffprobe reads at the requested
frames per second and length. Requests out of range are refused with an
error event; "quit" and the end of its input end the worker within 1 s.
Exits 77 (skipped) with the reason when numpy or OpenCV is missing.
"""

import json
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

try:
    import numpy as np
    import cv2
except ImportError as missing:
    print("SKIP: the fly-through worker needs numpy and OpenCV (python3-numpy, python3-opencv): %s" % missing)
    sys.exit(77)

SCRIPT = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


class Worker:
    def __init__(self):
        env = dict(os.environ, PYTHONUNBUFFERED="1")
        # Standard error into a file: a full pipe nobody reads would stop the worker.
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([sys.executable, "-u", SCRIPT], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.errors, text=True, env=env)
        # Lines arrive through a thread: select() on the pipe would miss lines
        # already taken into the reader's buffer.
        self.lines = queue.Queue()
        threading.Thread(target=self.pump, daemon=True).start()
        self.expect("hello")

    def pump(self):
        for line in self.process.stdout:
            self.lines.put(line)
        self.lines.put("")

    def send(self, **command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()

    def read(self, seconds=120):
        try:
            line = self.lines.get(timeout=seconds)
        except queue.Empty:
            raise RuntimeError("the worker said nothing for %d s" % seconds)
        if not line:
            self.errors.seek(0)
            raise RuntimeError("the worker ended: " + self.errors.read()[-2000:])
        return json.loads(line)

    def expect(self, event, seconds=120):
        reply = self.read(seconds)
        while reply.get("event") == "progress":
            reply = self.read(seconds)
        if reply.get("event") != event:
            raise RuntimeError("expected %s, got %s" % (event, reply))
        return reply

    def ends_within(self, seconds):
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            self.process.kill()
            return False


def court_points():
    """Floor landmarks of a basketball court (metres) and the two rims."""
    floor = [(x, y, 0.0) for x in (-14.0, -8.2, -5.8, 0.0, 5.8, 8.2, 14.0) for y in (-7.5, -2.45, 2.45, 7.5)]
    return np.array(floor + [(-12.425, 0.0, 3.05), (12.425, 0.0, 3.05)], dtype=np.float64)


def camera(f, position, target, width=1280, height=720):
    """K, R, t of a camera at `position` looking at `target` (Z up)."""
    K = np.array([[f, 0, width / 2], [0, f, height / 2], [0, 0, 1]])
    forward = np.subtract(target, position)
    forward = forward / np.linalg.norm(forward)
    right = np.cross(forward, (0, 0, 1))
    right = right / np.linalg.norm(right)
    down = np.cross(forward, right)
    R = np.vstack((right, down, forward))
    return K, R, -R @ np.asarray(position, dtype=np.float64)


def calibration_test(worker):
    K, R, t = camera(1100.0, (3.0, -20.0, 7.0), (0.0, 0.0, 0.0))
    world = court_points()
    image, _ = cv2.projectPoints(world, cv2.Rodrigues(R)[0], t, K, np.zeros(5))
    points = [list(w) + list(p) for w, p in zip(world, image.reshape(-1, 2))]
    worker.send(cmd="calibrate", id=1, points=points, size=[1280, 720])
    reply = worker.expect("calibrated")
    check(reply["id"] == 1, "the calibration answers its id")
    check(reply["error"] < 0.5, "reprojection error %.3f px" % reply["error"])
    check(len(reply["perPoint"]) == len(points), "one error per point")
    check(np.allclose(np.reshape(reply["K"], (3, 3)), K, rtol=0.005), "K: %s" % reply["K"])
    check(np.allclose(np.reshape(reply["R"], (3, 3)), R, atol=0.002), "R: %s" % reply["R"])
    check(np.allclose(reply["t"], t, atol=0.05), "t: %s against %s" % (reply["t"], t.tolist()))
    check(abs(reply["hfov"] - np.degrees(2 * np.arctan(640 / 1100.0))) < 0.2, "hfov %.2f" % reply["hfov"])
    # Seven marks clicked a pixel off, one of them the rim above the floor.
    K7, R7, t7 = camera(1000.0, (-7.0, -22.0, 9.0), (-7.0, 0.0, 0.0))
    world7 = np.array([(0, 0, 0), (0, -7.5, 0), (0, 7.5, 0), (-14, -7.5, 0), (-14, 7.5, 0), (-8.2, -2.45, 0),
                       (-12.425, 0, 3.05)], dtype=np.float64)
    image7, _ = cv2.projectPoints(world7, cv2.Rodrigues(R7)[0], t7, K7, np.zeros(5))
    offsets = np.array([(0.7, -0.6), (-0.7, 0.5), (0.4, 0.7), (-0.6, -0.7), (0.7, 0.2), (-0.3, -0.6), (0.6, 0.7)])
    clicked = image7.reshape(-1, 2) + offsets
    worker.send(cmd="calibrate", id=2, points=[list(w) + list(p) for w, p in zip(world7, clicked)], size=[1280, 720])
    reply = worker.expect("calibrated")
    check(reply["error"] < 1.0, "clicked marks: reprojection error %.3f px" % reply["error"])
    check(abs(reply["K"][0] - 1000.0) < 20, "clicked marks: focal length %.1f" % reply["K"][0])
    return (K, R, t), camera(1100.0, (-3.0, -20.0, 7.0), (0.0, 0.0, 0.0))


def clip(folder, name, colour):
    path = os.path.join(folder, name)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=%s:s=320x180:r=25:d=1" % colour, "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", path],
                   check=True)
    return path


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                          "stream=codec_name,avg_frame_rate,nb_read_frames", "-of", "json", path],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out)["streams"][0]


def render_test(worker, folder, poses):
    cameras = []
    for slot, (colour, (K, R, t)) in enumerate(zip(("red", "blue"), poses), 1):
        cameras.append({"slot": slot, "video": clip(folder, "cam%d.mov" % slot, colour),
                        "times": [1000.0 + 40 * i for i in range(25)],
                        "calibration": {"K": K.flatten().tolist(), "R": R.flatten().tolist(),
                                        "t": t.flatten().tolist(), "width": 1280, "height": 720,
                                        "mode": "Fixed", "reference": ""}})
    for engine, provider, ident in (("3D", "Dummy", 10), ("AI", "Dummy", 11)):
        out = os.path.join(folder, "fly-%s.avi" % engine)
        worker.send(cmd="render", id=ident, engine=engine, provider=provider, prompt="", freeze=1480, seconds=2,
                    fps=25, out=out, workdir=folder, event=1, cameras=cameras)
        progress = []
        reply = worker.read()
        while reply.get("event") == "progress":
            progress.append(reply["pct"])
            reply = worker.read()
        check(reply.get("event") == "done" and reply.get("out") == out, "%s render: %s" % (engine, reply))
        check(progress and progress[-1] == 100, "%s progress: %s" % (engine, progress))
        facts = probe(out)
        check(facts["codec_name"] == "mjpeg", "%s codec %s" % (engine, facts["codec_name"]))
        check(facts["avg_frame_rate"] == "25/1", "%s rate %s" % (engine, facts["avg_frame_rate"]))
        check(int(facts["nb_read_frames"]) == 50, "%s frames %s" % (engine, facts["nb_read_frames"]))
    for bad, ident in (({"fps": 500, "seconds": 2}, 20), ({"fps": 25, "seconds": 0}, 21)):
        worker.send(cmd="render", id=ident, engine="AI", provider="Dummy", freeze=1480,
                    out=os.path.join(folder, "bad.avi"), cameras=cameras, **bad)
        reply = worker.expect("error")
        check(reply["id"] == ident and ("fps" in reply["message"] or "seconds" in reply["message"]),
              "refused %s: %s" % (bad, reply))


def main():
    with tempfile.TemporaryDirectory() as folder:
        worker = Worker()
        worker.send(cmd="warmup")
        ready = worker.expect("ready")
        check("OpenCV" in ready.get("device", ""), "the device: %s" % ready)
        poses = calibration_test(worker)
        render_test(worker, folder, poses)
        started = time.monotonic()
        worker.send(cmd="quit")
        check(worker.ends_within(1.0), "ends on quit within 1 s (%.2f s)" % (time.monotonic() - started))

        eof = Worker()
        eof.process.stdin.close()
        check(eof.ends_within(1.0), "ends at the end of its input within 1 s")
    print("fly worker program: %d failure(s)" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
