#!/usr/bin/env python3
# The stand-in Zoom plug-in: the program "kvnzoom.exe" without the Zoom
# Meeting SDK. It speaks the plug-in protocol with framing, JSON and
# picture blocks of its own, and runs a simulated meeting:
#   kvnzoom.exe --caps                       {"plugin": version, "sdk": ""}
#   kvnzoom.exe --ipc CHANNEL [--simulate [options]]
# It connects to <run-time folder>/<CHANNEL>.sock, where the run-time folder
# is $XDG_RUNTIME_DIR/kavren, else $TMPDIR (or /tmp)/kavren-<uid>, and says
# hello. Options (also read from KVN_ZOOM_SIM_ARGS when not given here):
#   --participants A,B,…   the other participants (default Anna,Ben)
#   --perm granted|asked|denied|disabled   the host's answer (default granted)
#   --scenario FILE        timed steps after "connected": a JSON list of
#                          {"after": ms, then one of "join": name,
#                          "leave": name, "speaker": name, "chat":
#                          {"from", "text", "private"}, "perm": reason,
#                          "state": name, "send": message}
#   --record FILE          appends every JSON message received, one a line
#                          ({"#start": pid} when it connects)
# Faults: --proto N (hello with protocol N), --hello-error [TEXT],
# --exit-after N / --crash-after N (exit 3 / SIGSEGV after N messages),
# --ignore-quit (stays until killed), --stall-read-after N (stops reading
# after N messages), --caps-sleep MS, --echo (sends every frame back: a
# transport test; {"t":"bad-frame","length":N} writes a bare header).
# It never prints a passcode.
import json
import os
import select
import signal
import socket
import struct
import sys
import time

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
            value = None
            if i + 1 < len(words) and not words[i + 1].startswith("--"):
                value = words[i + 1]
                i += 1
            opts[word[2:]] = value
        i += 1
    return opts


def runtime_folder():
    base = os.environ.get("XDG_RUNTIME_DIR")
    if base:
        return os.path.join(base, "kavren")
    return os.path.join(os.environ.get("TMPDIR", "/tmp"), "kavren-%d" % os.getuid())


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


class Meeting:
    def __init__(self, link, opts):
        self.link = link
        self.opts = opts
        self.simulated = "simulate" in opts
        names = (opts.get("participants") or "Anna,Ben").split(",")
        self.others = [{"id": ME_ID + 1 + i, "name": n} for i, n in enumerate(n for n in names if n)]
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

    def note(self, text):
        if self.record:
            with open(self.record, "a", encoding="utf-8") as f:
                f.write(text + "\n")

    def hello(self):
        message = {"t": "hello", "protocol": int(self.opts.get("proto") or 1), "sim": self.simulated}
        if "hello-error" in self.opts:
            message["error"] = self.opts.get("hello-error") or "the Zoom SDK did not start"
        if not self.simulated and "error" not in message:
            message["error"] = "this plug-in has no Zoom SDK"
        self.link.send_json(message)

    def users(self):
        people = [dict(self.me, me=True, video=False)]
        for p in self.others:
            people.append({"id": p["id"], "name": p["name"], "video": True, "muted": False})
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

    def step(self, s):
        by_name = {p["name"]: p for p in self.others}
        if "join" in s:
            self.others.append({"id": self.next_id, "name": s["join"]})
            self.next_id += 1
            self.users()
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

    def due(self):
        if not self.connected:
            return None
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
            ok = (not self.simulated) or message.get("jwt") == "simulator"
            reply = {"t": "authed", "ok": ok}
            if not ok:
                reply["error"] = "the simulator takes the signature \"simulator\""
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
            name = message.get("name", "")
            path = os.path.join(runtime_folder(), name.lstrip("/").replace("/", "_"))
            if os.path.isfile(path):
                self.link.send_json({"t": "mapped", "name": name})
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
    while True:
        wait = meeting.due()
        readable, _, _ = select.select([link.sock], [], [], wait if wait is not None else 1.0)
        if readable:
            link.fill()
            for kind, payload in link.frames():
                if kind == JSON_FRAME and not meeting.on_json(payload.decode("utf-8", "replace")):
                    return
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
        print(compact({"plugin": VERSION, "sdk": ""}), flush=True)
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
