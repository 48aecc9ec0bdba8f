"""The custom input host (resources/custom/kvn_host.py) spoken to over its pipes."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HOST = os.path.join(os.path.dirname(__file__), "..", "..", "..", "resources", "custom", "kvn_host.py")
EXAMPLES = os.path.join(os.path.dirname(HOST), "examples")


class Child:
    def __init__(self, env=None):
        self.p = subprocess.Popen([sys.executable, "-u", HOST], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env, text=True)

    def send(self, message):
        self.p.stdin.write(json.dumps(message) + "\n")
        self.p.stdin.flush()

    def read(self):
        line = self.p.stdout.readline()
        return json.loads(line) if line else None

    def close(self):
        for f in (self.p.stdin, self.p.stdout, self.p.stderr):
            try:
                f.close()
            except OSError:
                pass
        self.p.kill()
        self.p.wait()


class HostTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.tmp.cleanup()

    def child(self, env=None):
        c = Child(env)
        self.addCleanup(c.close)
        return c

    def script(self, text):
        path = os.path.join(self.tmp.name, "s.py")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_greets_with_versions(self):
        greeting = self.child().read()
        self.assertNotEqual(greeting["t"], "fatal")
        self.assertRegex(greeting["python"], r"^3\.\d+")
        self.assertRegex(greeting["numpy"], r"^\d+\.")

    def test_without_numpy_is_fatal(self):
        fake = os.path.join(self.tmp.name, "numpy.py")
        with open(fake, "w") as f:
            f.write("raise ImportError('no numpy here')\n")
        env = dict(os.environ, PYTHONPATH=self.tmp.name)
        c = self.child(env)
        message = c.read()
        self.assertEqual(message["t"], "fatal")
        self.assertEqual(message["code"], "numpy")
        self.assertEqual(c.p.wait(timeout=5), 1)

    def test_syntax_error_names_the_line(self):
        c = self.child()
        c.read()
        c.send({"t": "load", "script": self.script("import kvn\n\nx = (\n")})
        ready = c.read()
        self.assertEqual(ready["t"], "ready")
        self.assertIn("line 3", ready["err"])

    def test_solid_declares_and_draws(self):
        c = self.child()
        c.read()
        c.send({"t": "load", "script": os.path.join(EXAMPLES, "solid.py")})
        ready = c.read()
        self.assertEqual(ready["err"], "")
        self.assertEqual([d["name"] for d in ready["controls"]], ["colour"])
        w, h = 4, 2
        shm = os.path.join(self.tmp.name, "shm")
        with open(shm, "wb") as f:
            f.write(bytes(w * h * 4))
        c.send({"t": "config", "shm": shm, "size": w * h * 4, "w": w, "h": h, "out": 0, "video": [],
                "values": {"colour": "#102030"}})
        self.assertEqual(c.read(), {"t": "configured"})
        c.send({"t": "frame", "n": 0, "time": 0.0, "video": {}, "samples": 0, "live": False, "preview": False})
        done = c.read()
        self.assertEqual(done["t"], "done")
        self.assertTrue(done["video"])
        with open(shm, "rb") as f:
            self.assertEqual(f.read(4), bytes([0x10, 0x20, 0x30, 255]))  # RGBA

    def test_shorthands_and_sound(self):
        c = self.child()
        c.read()
        c.send({"t": "load", "script": self.script(
            "import kvn\nkvn.knob('gain', min=0, max=2)\nkvn.video_in('cam')\nkvn.audio_in('mic')\n"
            "def process(f):\n    f.sound_out[:] = f.audio['mic'] * f.ctl['gain']\n    f.sound = True\n"
            "    f.picture = 'cam' not in f.video\n")})
        ready = c.read()
        self.assertEqual(ready["err"], "")
        self.assertEqual([(p["name"], p["kind"]) for p in ready["ports"]], [("cam", "video"), ("mic", "audio")])
        self.assertEqual([(d["name"], d["type"]) for d in ready["controls"]], [("gain", "knob")])
        import struct
        w, h, slot = 2, 1, 48000 * 8
        shm = os.path.join(self.tmp.name, "shm")
        size = w * h * 4 + slot + w * h * 4 + slot
        with open(shm, "wb") as f:
            f.write(bytes(w * h * 4) + struct.pack("<8f", 0.25, -0.25, 0.5, -0.5, 0, 0, 0, 0) + bytes(size - w * h * 4 - 32))
        aout = w * h * 4 + slot + w * h * 4
        c.send({"t": "config", "shm": shm, "size": size, "w": w, "h": h, "amax": 48000,
                "video": [{"name": "cam", "off": 0}], "audio": [{"name": "mic", "off": w * h * 4}],
                "out": w * h * 4 + slot, "aout": aout, "values": {"gain": 2}})
        self.assertEqual(c.read(), {"t": "configured"})
        c.send({"t": "frame", "n": 0, "video": {"cam": 0}, "samples": 2})
        done = c.read()
        self.assertTrue(done["audio"])
        self.assertTrue(done["video"])
        with open(shm, "rb") as f:
            f.seek(aout)
            self.assertEqual(struct.unpack("<6f", f.read(24)), (0.5, -0.5, 1.0, -1.0, 0.0, 0.0))

    def test_script_error_and_prints_stay_off_the_protocol(self):
        c = self.child()
        c.read()
        c.send({"t": "load", "script": self.script("print('hello')\ndef process(f):\n    raise ValueError('bad')\n")})
        self.assertEqual(c.read()["err"], "")
        c.send("not an object")
        c.p.stdin.write("garbage\n")
        c.send({"t": "frame", "n": 0})
        done = c.read()
        self.assertEqual(done["t"], "done")
        self.assertIn("ValueError: bad (line 3)", done["err"])

    def test_quit_and_eof_end_it_quickly(self):
        c = self.child()
        c.read()
        c.send({"t": "quit"})
        self.assertEqual(c.p.wait(timeout=1), 0)
        d = self.child()
        d.read()
        d.p.stdin.close()
        self.assertEqual(d.p.wait(timeout=1), 0)


if __name__ == "__main__":
    unittest.main()
