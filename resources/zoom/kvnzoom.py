#!/usr/bin/python3
# The stand-in Zoom plug-in: the program "kvnzoom.exe" without the Zoom
# Meeting SDK. It speaks the plug-in protocol with framing, JSON and
# picture blocks of its own, and runs a simulated meeting:
#   kvnzoom.exe --caps                       {"plugin": version, "sdk": ""}
#   kvnzoom.exe --ipc CHANNEL [--simulate [options]]
# It connects to <run-time folder>/<CHANNEL>.sock, where the run-time folder
# is the one the program uses, which it names in KVN_RUNTIME_DIR (the pipe
# admits only the process the program started), and says hello. Options (also read from KVN_ZOOM_SIM_ARGS when not given here):
#   --participants A,B,…   the other participants (default Anna,Ben)
#   --perm granted|asked|denied|disabled   the host's answer (default granted)
#   --scenario FILE        timed steps after "connected": a JSON list of
#                          {"after": ms, then one of "join": name,
#                          "leave": name, "speaker": name, "chat":
#                          {"from", "text", "private"}, "perm": reason,
#                          "state": name, "send": message}
#                          "camera": [name, on], "share": [name, on],
#                          "retsize": [w, h], "log": text, "report": true
#                          (the return rate logged anew), "count": true
#                          (logs "return pictures N", every one so far),
#                          "stall": true (it stops reading)}
#   --control FILE         steps of the same form, one JSON object a line,
#                          run as the test appends them (once connected)
#   --record FILE          appends every JSON message received, one a line
#                          ({"#start": pid} when it connects); the return
#                          feed beside it: FILE's stem + "-return-<n>-<W>x<H>.png"
#                          (the newest picture of the n-th "ret") and
#                          "-return-<n>.wav" (its sound)
#   --share NAME           that participant shares its screen from the start
#   --need S B             asks for a block of B bytes when stream S is subscribed
#   --retsize W H          asks for a return picture of W x H once connected
#   --loopback             the return picture comes back as the participant "Loopback"
# Media: for "sub", I420 pictures at 30 a second at the asked size, one
# colour per participant (Anna red, Ben blue, Cara green) with the frame
# number stamped as 16 bits of 8 x 8 blocks in the top-left and the
# bottom-right corner (luma 235 a one, 16 a zero); a share is a yellow
# pattern at 1920 x 1080. For "audio", a tone per participant (Anna 1 kHz,
# Ben 500 Hz, Cara 2 kHz, -12 dBFS): "isolated" as 16 kHz mono, "mixed"
# (every participant) and "share" as 48 kHz stereo. It logs
# "return video WxH N fps" as it sees the return pictures come.
# Faults: --proto N (hello with protocol N), --hello-error [TEXT],
# --exit-after N / --crash-after N (exit 3 / SIGSEGV after N messages),
# --ignore-quit (stays until killed), --stall-read-after N (stops reading
# after N messages), --caps-sleep MS, --caps-wait FILE (the probe answers
# once FILE exists, relative to the working folder), --echo (sends every frame back: a
# transport test; {"t":"bad-frame","length":N} writes a bare header);
# media faults: --torn (every picture into slot 0, back to back, so that
# the program reads slots being rewritten), --bad-notice and
# --huge-geometry (only notices the program must refuse, then the log line
# "bad notices sent"), --garbage-audio (broken sound blocks beside the good).
# With KVNZOOM_FAKE_SDK it plays a plug-in with that SDK version: --caps says
# so, and without --simulate it checks "auth" against KVNZOOM_EXPECT_JWT
# (exactly, or as a prefix when it ends in "*"; "authed" false with an
# "error" otherwise) and then runs the same meeting. It never prints a
# passcode or a token (the record keeps what it received).
import collections
import json
import math
import mmap
import os
import random
import select
import signal
import socket
import struct
import sys
import time
import wave
import zlib

try:
    import numpy
except ImportError:  # only the media need it
    numpy = None

VERSION = "1.0.0-sim"
MAX_LENGTH = 67108864
JSON_FRAME, AUDIO_FRAME, PICTURE_FRAME = 1, 2, 3
ME_ID = 100


def say(text):
    print("kvnzoom: " + text, flush=True)


def options(argv):
    words = list(argv)
    extra = os.environ.get("KVN_ZOOM_SIM_ARGS", "").split()
    given = {w for w in words if w.startswith("--")}
    i = 0
    while i < len(extra):
        word = extra[i]
        value = []
        while i + 1 < len(extra) and not extra[i + 1].startswith("--"):
            i += 1
            value.append(extra[i])
        if word not in given:
            words += [word] + value
        i += 1
    opts = {}
    i = 0
    while i < len(words):
        word = words[i]
        if word.startswith("--"):
            values = []
            while i + 1 < len(words) and not words[i + 1].startswith("--"):
                values.append(words[i + 1])
                i += 1
            opts[word[2:]] = " ".join(values) if values else None
        i += 1
    return opts


def runtime_folder():
    return os.environ.get("KVN_RUNTIME_DIR", "")


def compact(message):
    return json.dumps(message, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


class Link:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = bytearray()
        self.closed = False

    def send(self, kind, payload):
        try:
            self.sock.sendall(struct.pack("<IB", len(payload) + 1, kind) + payload)
        except OSError:
            self.closed = True  # the program went: what follows is the end

    def send_json(self, message):
        self.send(JSON_FRAME, compact(message).encode("utf-8"))

    def fill(self):
        try:
            data = self.sock.recv(1 << 20)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            data = b""
        if not data:
            self.closed = True
        self.buffer += data

    def frames(self):
        at = 0
        try:
            while len(self.buffer) - at >= 5:
                length, kind = struct.unpack_from("<IB", self.buffer, at)
                if length < 1 or length > MAX_LENGTH:
                    say("bad frame length %d: closing" % length)
                    self.closed = True
                    at = len(self.buffer)
                    return
                if len(self.buffer) - at < 4 + length:
                    return
                payload = bytes(self.buffer[at + 5:at + 4 + length])
                at += 4 + length
                yield kind, payload
        finally:
            del self.buffer[:at]


def connect(channel):
    path = os.path.join(runtime_folder(), channel + ".sock")
    deadline = time.monotonic() + 20
    while True:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(path)
            return sock
        except OSError:
            sock.close()
            if time.monotonic() > deadline:
                say("no pipe at " + path)
                sys.exit(2)
            time.sleep(0.05)


# ---- Media: picture blocks, participants' pictures and sound, the return feed

HEADER_BYTES = 256
SIZES = {"90P": (160, 90), "180P": (320, 180), "360P": (640, 360), "1080P": (1920, 1080)}
SHARE_SIZE = (1920, 1080)
TONES = {"Anna": 1000.0, "Ben": 500.0, "Cara": 2000.0}
COLOURS = {"Anna": (255, 0, 0), "Ben": (0, 0, 255), "Cara": (0, 255, 0)}
LEVEL = 0.251189  # -12 dBFS
FPS = 30.0
AUDIO_STEP = 0.02


def tone_of(person):
    return TONES.get(person["name"], 3000.0 + 250.0 * (person["id"] % 8))


def i420_size(w, h):
    return w * h + 2 * ((w + 1) // 2) * ((h + 1) // 2)


def shm_size_for(w, h):
    return 3 * ((i420_size(w, h) + 63) // 64 * 64) + HEADER_BYTES


def yuv_of(rgb, bt709):
    kr, kb = (0.2126, 0.0722) if bt709 else (0.299, 0.114)
    r, g, b = (c / 255.0 for c in rgb)
    y = kr * r + (1 - kr - kb) * g + kb * b
    return (int(round(16 + 219 * y)), int(round(128 + 224 * (b - y) / (2 * (1 - kb)))),
            int(round(128 + 224 * (r - y) / (2 * (1 - kr)))))


_pictures = {}


def plain_picture(rgb, w, h):
    key = (rgb, w, h)
    if key not in _pictures:
        y, u, v = yuv_of(rgb, h >= 720)
        c = ((w + 1) // 2) * ((h + 1) // 2)
        _pictures[key] = bytes([y]) * (w * h) + bytes([u]) * c + bytes([v]) * c
    return _pictures[key]


def share_picture(w, h):
    # Yellow with darker bars 40 pixels wide every 400.
    key = ("share", w, h)
    if key not in _pictures:
        bright, dark = yuv_of((255, 255, 0), True), yuv_of((120, 120, 0), True)
        cw, ch = (w + 1) // 2, (h + 1) // 2
        planes = []
        for plane, width, height in ((0, w, h), (1, cw, ch), (2, cw, ch)):
            step = 1 if plane == 0 else 2
            row = bytes(dark[plane] if (x * step) % 400 < 40 else bright[plane] for x in range(width))
            planes.append(row * height)
        _pictures[key] = b"".join(planes)
    return _pictures[key]


def stamped(base, w, h, number):
    data = bytearray(base)
    if w >= 128 and h >= 16:
        bits = bytes(235 if number >> i & 1 else 16 for i in range(16) for _ in range(8))
        for r in range(8):
            data[r * w:r * w + 128] = bits
            at = (h - 8 + r) * w + w - 128
            data[at:at + 128] = bits
    return data


def block_path(name):
    return os.path.join(runtime_folder(), name.lstrip("/").replace("/", "_"))


class Block:
    def __init__(self, name):
        fd = os.open(block_path(name), os.O_RDWR)
        try:
            self.size = os.fstat(fd).st_size
            self.mm = mmap.mmap(fd, self.size)
        finally:
            os.close(fd)
        self.name = name

    def slot_size(self):
        return struct.unpack_from("<Q", self.mm, 16)[0]

    def describe(self, slot, sequence, w, h, offset=None):
        d = 24 + 32 * slot
        struct.pack_into("<Q", self.mm, d, 0)
        struct.pack_into("<iiQ", self.mm, d + 8, w, h, int(time.monotonic() * 1e6))
        if offset is not None:
            struct.pack_into("<Q", self.mm, d + 24, offset & 0xFFFFFFFFFFFFFFFF)
        return d

    def write(self, sequence, w, h, data, slot=None, backwards=False):
        # Backwards: the last rows first, for the torn fault (a reader that
        # began the slot meets the new picture's bottom before its top).
        slot = sequence % 3 if slot is None else slot
        d = self.describe(slot, sequence, w, h)
        offset = struct.unpack_from("<Q", self.mm, d + 24)[0]
        if backwards:
            step = len(data) // 16 + 1
            for at in reversed(range(0, len(data), step)):
                self.mm[offset + at:offset + min(at + step, len(data))] = data[at:at + step]
        else:
            self.mm[offset:offset + len(data)] = data
        struct.pack_into("<Q", self.mm, d, sequence)
        return slot

    def read(self, slot, sequence):
        if slot > 2 or self.size < HEADER_BYTES:
            return None
        d = 24 + 32 * slot
        if struct.unpack_from("<Q", self.mm, d)[0] != sequence:
            return None
        w, h = struct.unpack_from("<ii", self.mm, d + 8)
        offset = struct.unpack_from("<Q", self.mm, d + 24)[0]
        if w <= 0 or h <= 0 or offset + i420_size(w, h) > self.size:
            return None
        data = bytes(self.mm[offset:offset + i420_size(w, h)])
        if struct.unpack_from("<Q", self.mm, d)[0] != sequence:
            return None
        return w, h, data


def png_bytes(w, h, i420):
    # BT.709, limited range, as the program's return pictures are.
    y = numpy.frombuffer(i420, numpy.uint8, w * h).reshape(h, w).astype(numpy.float32)
    cw, ch = (w + 1) // 2, (h + 1) // 2
    u = numpy.frombuffer(i420, numpy.uint8, cw * ch, w * h).reshape(ch, cw).astype(numpy.float32)
    v = numpy.frombuffer(i420, numpy.uint8, cw * ch, w * h + cw * ch).reshape(ch, cw).astype(numpy.float32)
    u = u.repeat(2, 0).repeat(2, 1)[:h, :w] - 128
    v = v.repeat(2, 0).repeat(2, 1)[:h, :w] - 128
    y = (y - 16) * 1.1644
    rgb = numpy.stack([y + 1.7927 * v, y - 0.2132 * u - 0.5329 * v, y + 2.1124 * u], axis=2)
    rgb = numpy.clip(numpy.rint(rgb), 0, 255).astype(numpy.uint8)
    raw = b"".join(b"\0" + rgb[r].tobytes() for r in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


class Media:
    """The picture and sound streams of one meeting connection."""

    def __init__(self, meeting):
        self.meeting = meeting
        self.link = meeting.link
        self.opts = meeting.opts
        self.blocks = {}  # stream -> newest Block
        self.subs = {}    # stream -> {"user", "kind", "res", "sequence", "frame", "due", "asked"}
        self.sounds = {}  # stream -> {"user", "mode", "start", "sent"}
        self.torn = "torn" in self.opts
        self.bad = "bad-notice" in self.opts or "huge-geometry" in self.opts
        self.bad_sent = False
        need = (self.opts.get("need") or "").split()
        self.need = (int(need[0]), int(need[1])) if len(need) == 2 else None
        self.record = meeting.record
        self.returns = 0         # "ret" messages so far
        self.ret = None          # the current return feed
        self.picture = None      # the newest return picture (w, h, data)
        self.noticed = None      # (slot, sequence) of the newest notice not read yet
        self.arrivals = collections.deque()
        self.pictures = 0        # return pictures noticed, every feed's
        self.logged = None       # (w, h, fps) last logged ...
        self.logged_at = 0.0     # ... and when
        self.png_due = 0.0
        self.png_dirty = False
        self.wav = None

    # -- program's messages
    def on_shm(self, message):
        name = message.get("name", "")
        try:
            block = Block(name)
        except OSError as error:
            say("cannot map %s: %s" % (name, error))
            return
        self.blocks[int(message.get("stream", 0))] = block
        sub = self.subs.get(int(message.get("stream", 0)))
        if sub:
            sub["asked"] = False
        self.link.send_json({"t": "mapped", "name": name})

    def on_sub(self, message):
        stream = int(message.get("stream", 0))
        self.subs[stream] = {"user": message.get("user"), "kind": message.get("kind", "video"),
                             "res": message.get("res", ""), "sequence": 0, "frame": 0,
                             "due": time.monotonic(), "asked": False}
        if self.need and self.need[0] == stream:
            self.link.send_json({"t": "need", "stream": stream, "bytes": self.need[1]})

    def on_unsub(self, message):
        stream = int(message.get("stream", 0))
        self.subs.pop(stream, None)
        self.blocks.pop(stream, None)

    def on_audio(self, message):
        self.sounds[int(message.get("stream", 0))] = {"user": message.get("user", 0),
                                                      "mode": message.get("mode", ""),
                                                      "start": time.monotonic(), "sent": 0}

    def on_unaudio(self, message):
        self.sounds.pop(int(message.get("stream", 0)), None)

    def on_ret(self, message):
        self.returns += 1
        self.close_wav()
        self.ret = dict(message, n=self.returns)
        self.arrivals.clear()
        self.logged = None
        self.noticed = None
        self.picture = None
        self.png_dirty = False

    def on_picture_notice(self, payload):
        # Every notice counts for the rate; only the newest is read (in pump).
        if len(payload) < 16:
            return
        stream, slot, sequence = struct.unpack_from("<IIQ", payload)
        if stream != 0 or self.blocks.get(0) is None:
            return
        self.arrivals.append(time.monotonic())
        self.pictures += 1
        self.noticed = (slot, sequence)

    def read_return(self):
        block = self.blocks.get(0)
        if self.noticed is None or block is None:
            return
        picture = block.read(*self.noticed)
        self.noticed = None
        if picture is None:
            return
        if self.picture is not None and self.picture[:2] != picture[:2]:
            self.arrivals.clear()
            self.logged = None
        self.picture = picture
        self.png_dirty = True

    def on_sound(self, payload):
        if len(payload) < 20 or not self.ret or not self.ret.get("audio") or not self.record:
            return
        stream, rate, channels = struct.unpack_from("<IIH", payload)
        if stream != 0:
            return
        if self.wav is None:
            self.wav = wave.open(self.stem() + "-return-%d.wav" % self.ret["n"], "wb")
            self.wav.setnchannels(channels)
            self.wav.setsampwidth(2)
            self.wav.setframerate(rate)
        self.wav.writeframes(payload[20:])

    # -- what goes out, when it is due; the time until the next
    def pump(self):
        now = time.monotonic()
        wait = 0.25
        for stream, sub in list(self.subs.items()):
            if self.bad:
                self.send_bad_notices(stream)
                continue
            if now >= sub["due"]:
                self.send_picture(stream, sub)
                # A late turn keeps the meeting's rate: the next picture is due
                # a frame after this one was, but never more than two frames
                # behind now (the program's block holds three).
                sub["due"] = now if self.torn else max(sub["due"] + 1 / FPS, now - 2 / FPS)
            wait = min(wait, max(0.0, sub["due"] - now))
        for stream, sound in list(self.sounds.items()):
            self.send_sound(stream, sound, now)
            wait = min(wait, AUDIO_STEP)
        self.watch_return(now)
        return wait

    def person(self, user):
        for p in self.meeting.others:
            if p["id"] == user:
                return p
        return None

    def send_picture(self, stream, sub):
        person = self.person(sub["user"])
        block = self.blocks.get(stream)
        if person is None or block is None:
            return
        if person.get("loopback"):
            if self.picture is None:
                return
            w, h, data = self.picture
        elif sub["kind"] == "share":
            if not person.get("share"):
                return
            w, h = SHARE_SIZE
            data = None
        else:
            if not person.get("video"):
                return
            w, h = SIZES.get(sub["res"], (1280, 720))
            data = None
        if block.slot_size() < i420_size(w, h):
            if not sub["asked"]:
                sub["asked"] = True
                self.link.send_json({"t": "need", "stream": stream, "bytes": shm_size_for(w, h)})
            return
        sub["sequence"] += 1
        sub["frame"] += 1
        if data is None:
            base = share_picture(w, h) if sub["kind"] == "share" else \
                plain_picture(COLOURS.get(person["name"], (160, 160, 160)), w, h)
            if self.torn:
                self.torn_burst(stream, sub, block, base, w, h)
                return
            data = stamped(base, w, h, sub["frame"])
        slot = block.write(sub["sequence"], w, h, data)
        self.link.send(PICTURE_FRAME, struct.pack("<IIQ", stream, slot, sub["sequence"]))

    def torn_burst(self, stream, sub, block, base, w, h):
        # Pictures of a few frame numbers made once, then written into slot 0
        # one after another, each backwards and after a short random pause,
        # so that the program is often still copying the slot when the next
        # picture overwrites it.
        pool = sub.get("pool")
        if not pool or pool[0] != (w, h):
            pool = sub["pool"] = ((w, h), [stamped(base, w, h, n) for n in range(1, 9)])
        for _ in range(20):
            sub["sequence"] += 1
            data = pool[1][sub["sequence"] % len(pool[1])]
            block.write(sub["sequence"], w, h, data, 0, True)
            self.link.send(PICTURE_FRAME, struct.pack("<IIQ", stream, 0, sub["sequence"]))
            pause = time.monotonic() + random.random() * 0.0003
            while time.monotonic() < pause:
                pass

    def send_bad_notices(self, stream):
        block = self.blocks.get(stream)
        if self.bad_sent or block is None:
            return
        self.bad_sent = True
        notices = []
        if "bad-notice" in self.opts:
            w, h = 320, 180
            block.write(5, w, h, plain_picture((255, 0, 0), w, h), 2)
            notices += [struct.pack("<IIQ", stream + 1000, 2, 5),  # no such stream
                        struct.pack("<IIQ", stream, 3, 5),          # slot 3
                        struct.pack("<IIQ", stream, 2, 0),          # sequence 0
                        struct.pack("<IIQ", stream, 2, 4),          # the slot holds 5 now
                        struct.pack("<IIQ", stream, 2, 5)[:12]]     # too short
        if "huge-geometry" in self.opts:
            size = block.size
            cases = [(8193, 2, None), (2, 8193, None), (0x7FFFFFFF, 0x7FFFFFFF, None), (-16, 16, None),
                     (16, 16, (1 << 64) - 64), (16, 16, size - 10), (16, 16, size + 64),
                     (8192, 8192, HEADER_BYTES)]
            for n, (w, h, offset) in enumerate(cases, start=10):
                d = block.describe(n % 3, n, w, h, offset)
                struct.pack_into("<Q", block.mm, d, n)
                notices.append(struct.pack("<IIQ", stream, n % 3, n))
        for notice in notices:
            self.link.send(PICTURE_FRAME, notice)
        self.link.send_json({"t": "log", "text": "bad notices sent"})

    def send_sound(self, stream, sound, now):
        mode = sound["mode"]
        if mode == "isolated":
            rate, channels = 16000, 1
            person = self.person(sound["user"])
            tones = [tone_of(person)] if person else []
        else:
            rate, channels = 48000, 2
            tones = [tone_of(p) for p in self.meeting.others
                     if not p.get("loopback") and (mode != "share" or p.get("share"))]
        due = int((now - sound["start"]) * rate) - sound["sent"]
        if due < int(rate * AUDIO_STEP) or numpy is None:
            return
        t = (numpy.arange(sound["sent"], sound["sent"] + due) / float(rate))
        wave_ = numpy.zeros(due)
        for f in tones:
            wave_ += LEVEL * numpy.sin(2 * math.pi * f * t)
        samples = numpy.clip(numpy.rint(wave_ * 32767), -32768, 32767).astype("<i2")
        if channels == 2:
            samples = numpy.repeat(samples, 2)
        sound["sent"] += due
        stamp = int(time.monotonic() * 1e6)
        self.link.send(AUDIO_FRAME, struct.pack("<IIHHQ", stream, rate, channels, 1, stamp) + samples.tobytes())
        if "garbage-audio" in self.opts:
            body = samples.tobytes()[:64]
            for header in (struct.pack("<IIHHQ", stream, rate, channels, 1, stamp),        # no samples
                           struct.pack("<IIHHQ", stream, rate, channels, 2, stamp) + body,  # format 2
                           struct.pack("<IIHHQ", stream, rate, 3, 1, stamp) + body,         # 3 channels
                           struct.pack("<IIHHQ", stream, 7999, channels, 1, stamp) + body,
                           struct.pack("<IIHHQ", stream, 96001, channels, 1, stamp) + body,
                           struct.pack("<IIH", stream, rate, channels)):                    # short
                self.link.send(AUDIO_FRAME, header)

    # -- the return feed as the meeting sees it
    def watch_return(self, now):
        self.read_return()
        while self.arrivals and now - self.arrivals[0] > 1.0:
            self.arrivals.popleft()
        if self.picture and self.arrivals and self.ret:
            w, h = self.picture[:2]
            first = self.arrivals[0]
            fps = len(self.arrivals)
            steady = self.logged is not None and self.logged[:2] == (w, h)
            calm = steady and now - self.logged_at < 1.0
            if (now - first >= 0.9 or steady) and (not steady or (abs(self.logged[2] - fps) >= 2 and not calm)):
                self.logged = (w, h, fps)
                self.logged_at = now
                self.link.send_json({"t": "log", "text": "return video %dx%d %d fps" % (w, h, fps)})
        if self.record and self.png_dirty and now >= self.png_due and numpy is not None and self.ret:
            self.write_png()
            self.png_due = now + 1.0

    def stem(self):
        base, _ = os.path.splitext(self.record)
        return base

    def write_png(self):
        self.png_dirty = False
        w, h, data = self.picture
        path = self.stem() + "-return-%d-%dx%d.png" % (self.ret["n"], w, h)
        with open(path + ".part", "wb") as f:
            f.write(png_bytes(w, h, data))
        os.replace(path + ".part", path)

    def close_wav(self):
        if self.wav is not None:
            self.wav.close()
            self.wav = None

    def finish(self):
        if self.record and self.png_dirty and numpy is not None and self.ret:
            self.write_png()
        self.close_wav()


class Meeting:
    def __init__(self, link, opts):
        self.link = link
        self.opts = opts
        self.simulated = "simulate" in opts
        names = [n for n in (opts.get("participants") or "Anna,Ben").split(",") if n]
        if "loopback" in opts:
            names.append("Loopback")
        self.others = [{"id": ME_ID + 1 + i, "name": n, "video": True, "share": n == opts.get("share"),
                        "loopback": n == "Loopback" and "loopback" in opts} for i, n in enumerate(names)]
        self.next_id = ME_ID + 1 + len(self.others)
        self.me = {"id": ME_ID, "name": "Kavren", "muted": False}
        self.perm = opts.get("perm") or "granted"
        self.connected = False
        self.connected_at = 0.0
        self.steps = []
        self.received = 0
        self.record = opts.get("record")
        if opts.get("scenario"):
            with open(opts["scenario"], encoding="utf-8") as f:
                self.steps = sorted(json.load(f), key=lambda s: s.get("after", 0))
        self.control = opts.get("control")
        self.controlled = 0  # lines of the control file run so far
        self.media = Media(self)

    def note(self, text):
        if self.record:
            with open(self.record, "a", encoding="utf-8") as f:
                f.write(text + "\n")

    def hello(self):
        message = {"t": "hello", "protocol": int(self.opts.get("proto") or 1), "sim": self.simulated}
        if "hello-error" in self.opts:
            message["error"] = self.opts.get("hello-error") or "the Zoom SDK did not start"
        if not self.simulated and "error" not in message and not os.environ.get("KVNZOOM_FAKE_SDK"):
            message["error"] = "this plug-in has no Zoom SDK"
        self.link.send_json(message)

    def users(self):
        people = [dict(self.me, me=True, video=False)]
        for p in self.others:
            people.append({"id": p["id"], "name": p["name"], "video": p["video"], "share": p["share"],
                           "muted": False})
        self.link.send_json({"t": "users", "list": people})

    def permission(self):
        granted = self.perm == "granted"
        message = {"t": "perm", "granted": granted}
        if not granted:
            message["reason"] = self.perm
        self.link.send_json(message)

    def join(self, message):
        self.me["name"] = message.get("name") or "Kavren"
        meeting = message.get("meeting", "")
        say("joining meeting %s as %s (%s)" % (meeting, self.me["name"], message.get("capture", "")))
        self.link.send_json({"t": "state", "state": "connecting"})
        self.link.send_json({"t": "state", "state": "connected", "meeting": meeting,
                             "topic": "Simulated meeting", "host": bool(message.get("host"))})
        self.connected = True
        self.connected_at = time.monotonic()
        self.users()
        self.link.send_json({"t": "langs", "list": ["English", "German"]})
        self.permission()
        size = (self.opts.get("retsize") or "").split()
        if len(size) == 2:
            self.link.send_json({"t": "retsize", "w": int(size[0]), "h": int(size[1])})

    def step(self, s):
        by_name = {p["name"]: p for p in self.others}
        if "join" in s:
            self.others.append({"id": self.next_id, "name": s["join"], "video": True, "share": False})
            self.next_id += 1
            self.users()
        elif "camera" in s or "share" in s:
            which = "camera" if "camera" in s else "share"
            name, on = s[which]
            for p in self.others:
                if p["name"] == name:
                    p["video" if which == "camera" else "share"] = bool(on)
            self.users()
        elif "retsize" in s:
            self.link.send_json({"t": "retsize", "w": s["retsize"][0], "h": s["retsize"][1]})
        elif "log" in s:
            self.link.send_json({"t": "log", "text": s["log"]})
        elif "report" in s:
            self.media.logged = None  # the return rate is logged again
        elif "count" in s:
            self.link.send_json({"t": "log", "text": "return pictures %d" % self.media.pictures})
        elif "stall" in s:
            say("no longer reading")
            while True:
                time.sleep(3600)
        elif "leave" in s:
            self.others = [p for p in self.others if p["name"] != s["leave"]]
            self.users()
        elif "speaker" in s:
            who = by_name.get(s["speaker"])
            ids = [ME_ID] if s["speaker"] == "me" else ([who["id"]] if who else [])
            self.link.send_json({"t": "speaker", "ids": ids})
        elif "chat" in s:
            line = s["chat"]
            self.link.send_json({"t": "chat", "from": line.get("from", ""), "text": line.get("text", ""),
                                 "private": bool(line.get("private")),
                                 "ms": int(time.time() * 1000)})
        elif "perm" in s:
            self.perm = s["perm"]
            self.permission()
        elif "state" in s:
            self.link.send_json({"t": "state", "state": s["state"]})
            self.connected = s["state"] == "connected"
        elif "send" in s:
            self.link.send_json(s["send"])

    def run_control(self):
        try:
            with open(self.control, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            return
        lines = text.split("\n")[:-1]  # whole lines only
        for line in lines[self.controlled:]:
            if line.strip():
                self.step(json.loads(line))
        self.controlled = max(self.controlled, len(lines))

    def due(self):
        if not self.connected:
            return None
        if self.control:
            self.run_control()
        now = time.monotonic()
        while self.steps and self.connected_at + self.steps[0].get("after", 0) / 1000.0 <= now:
            self.step(self.steps.pop(0))
        if not self.steps:
            return None
        return max(0.0, self.connected_at + self.steps[0].get("after", 0) / 1000.0 - now)

    def on_json(self, text):
        try:
            message = json.loads(text)
        except ValueError:
            return True
        if not isinstance(message, dict):
            return True
        self.note(text)
        self.received += 1
        kind = message.get("t")
        if kind == "auth":
            jwt = message.get("jwt", "")
            if self.simulated:
                ok, why = jwt == "simulator", "the simulator takes the signature \"simulator\""
            else:
                expected = os.environ.get("KVNZOOM_EXPECT_JWT", "")
                ok = jwt.startswith(expected[:-1]) if expected.endswith("*") else (not expected or jwt == expected)
                ok, why = ok and bool(jwt), "the signature does not match"
            reply = {"t": "authed", "ok": ok}
            if not ok:
                reply["error"] = why
            self.link.send_json(reply)
        elif kind == "join":
            self.join(message)
        elif kind == "leave":
            say("left the meeting")
            self.connected = False
        elif kind == "rename":
            self.me["name"] = message.get("name") or self.me["name"]
            if self.connected:
                self.users()
        elif kind == "mute":
            self.me["muted"] = bool(message.get("on"))
            if self.connected:
                self.users()
        elif kind in ("permission", "capture"):
            if self.connected:
                self.permission()
        elif kind == "shm":
            self.media.on_shm(message)
        elif kind in ("sub", "unsub", "audio", "unaudio", "ret"):
            getattr(self.media, "on_" + kind)(message)
        elif kind == "quit":
            if "ignore-quit" in self.opts:
                say("quit ignored")
            else:
                say("quit")
                return False
        for fault, code in (("exit-after", 3), ("crash-after", None)):
            if fault in self.opts and self.received >= int(self.opts[fault] or 1):
                say(fault)
                if code is None:
                    os.kill(os.getpid(), signal.SIGSEGV)
                sys.exit(code)
        if "stall-read-after" in self.opts and self.received >= int(self.opts["stall-read-after"] or 1):
            say("no longer reading")
            while True:
                time.sleep(3600)
        return True


def echo(link):
    link.sock.setblocking(True)
    while not link.closed:
        link.fill()
        for kind, payload in link.frames():
            if kind == JSON_FRAME and payload.startswith(b"{"):
                try:
                    message = json.loads(payload)
                except ValueError:
                    message = None
                if isinstance(message, dict) and message.get("t") == "bad-frame":
                    link.sock.sendall(struct.pack("<IB", int(message.get("length", 0)), JSON_FRAME))
                    continue
                if isinstance(message, dict) and message.get("t") == "quit":
                    return
            link.send(kind, payload)


def serve(link, opts):
    meeting = Meeting(link, opts)
    meeting.note(compact({"#start": os.getpid()}))
    meeting.hello()
    try:
        run(link, opts, meeting)
    finally:
        meeting.media.finish()


def run(link, opts, meeting):
    while True:
        wait = meeting.due()
        wait = min(wait if wait is not None else 1.0, meeting.media.pump())
        readable, _, _ = select.select([link.sock], [], [], wait)
        if readable:
            link.fill()
            for kind, payload in link.frames():
                if kind == JSON_FRAME and not meeting.on_json(payload.decode("utf-8", "replace")):
                    return
                if kind == PICTURE_FRAME:
                    meeting.media.on_picture_notice(payload)
                elif kind == AUDIO_FRAME:
                    meeting.media.on_sound(payload)
        if link.closed:
            if "ignore-quit" in opts:
                while True:
                    time.sleep(3600)
            return


def main():
    opts = options(sys.argv[1:])
    if "caps" in opts:
        if opts.get("caps-sleep"):
            time.sleep(int(opts["caps-sleep"]) / 1000.0)
        if opts.get("caps-wait"):
            while not os.path.exists(opts["caps-wait"]):
                time.sleep(0.02)
        print(compact({"plugin": VERSION, "sdk": os.environ.get("KVNZOOM_FAKE_SDK", "")}), flush=True)
        return 0
    channel = opts.get("ipc")
    if not channel:
        say("usage: kvnzoom.exe --caps | --ipc CHANNEL [--simulate]")
        return 2
    link = Link(connect(channel))
    if "echo" in opts:
        echo(link)
    else:
        serve(link, opts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
