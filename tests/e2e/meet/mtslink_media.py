"""The MTS Link media server, faked on aiortc for mtslink_fake.py --media.

POST /rtc/room/<E>/join     our offer (logged whole, with its query) answered
                            by aiortc: "s=<peer id>", the candidates on
                            10.77.0.2 only plus one TCP candidate the program
                            must drop; a tone on mid "1"; a channel of its own
                            ("switchers") that says which stream is on which
                            receive slot ({seq, switchers[{name, video}],
                            mainSpeaker}) and who speaks.
POST /rtc/peer/<id>/pin     the pinned camera keys: slot i (mid 3 + i) gets the
                            i-th key's colour track, the others nothing.
POST /rtc/room/<E>/stream/<key>/player   a connection of its own for one
                            shared screen, answered with its colour
                            ("s=<session>"); 404 for a key nobody shares.
POST /rtc/peer/<id>/close   ends that session.
What the program sends on mids "0" and "11" is decoded and counted.
Everything goes to WORK/mtslink-media.jsonl, also what aiortc decodes of
the program's return ("return-video" and "return-audio" lines).

aiortc answers, so it would start its checks with no address of ours (the
offer has no candidates) and give up at once; like the real server it
waits for the program's checks and answers from there (connect waits for
the first incoming check).
"""
import asyncio
import json
import os
import random
import string
import time

import aioice
import numpy
from aiohttp import web
from aiortc import RTCPeerConnection, RTCSessionDescription

from bridge import Colour, Tone  # 320x180 at 15 a second; 48 kHz stereo

ADDRESS = "10.77.0.2"
# Whose stream has which colour (RGB); the roster in mtslink_fake.py uses the same keys.
COLOURS = {"cam-p1": (255, 0, 0), "cam-p2": (0, 255, 0), "scr-p2": (0, 0, 255), "scr-p3": (255, 255, 0)}

_connect = aioice.Connection.connect


async def _connect_after_first_check(self):
    for _ in range(500):
        if self._early_checks or self._remote_candidates:
            break
        await asyncio.sleep(0.02)
    await _connect(self)


aioice.Connection.connect = _connect_after_first_check


def name():
    return "".join(random.choice(string.ascii_letters) for _ in range(16))


def answer_text(sdp, session):
    """aiortc's answer in the server's form: our session name, candidates
    on the sandbox's LAN side only, and a TCP candidate besides."""
    out = []
    for line in sdp.split("\r\n"):
        if line.startswith("s="):
            line = "s=" + session
        if line.startswith("a=candidate:"):
            if ADDRESS not in line or " udp " not in line.lower():
                continue
            out.append(line)
            out.append("a=candidate:9 1 TCP 1518280447 %s 9 typ host tcptype passive" % ADDRESS)
            continue
        out.append(line)
    return "\r\n".join(out)


class MediaServer:
    def __init__(self, work, knobs):
        self.work = work
        self.knobs = knobs
        self.sessions = {}  # peer id -> Session
        self.players = {}  # session name -> pc

    def note(self, entry):
        with open(os.path.join(self.work, "mtslink-media.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def note_return(self, kind, frame, count, sound):
        """What the program sends, as "return-video" (every 10th picture: its
        centre colour and size) and "return-audio" (each second of sound:
        its RMS and its amplitude at 440 Hz and 1 kHz) lines."""
        now = time.time()
        if kind == "video":
            if count % 10 == 1:
                rgb = frame.to_ndarray(format="rgb24")
                h, w = rgb.shape[:2]
                self.note({"kind": "return-video", "frames": count, "w": w, "h": h,
                           "rgb": [int(c) for c in rgb[h // 2, w // 2]], "t": now})
            return
        data = frame.to_ndarray().astype(numpy.float64).reshape(-1) / 32768.0
        sound.extend(data[::len(frame.layout.channels)])
        if len(sound) >= 48000:
            block = numpy.array(sound[:48000])
            del sound[:48000]
            magnitudes = numpy.abs(numpy.fft.rfft(block))
            self.note({"kind": "return-audio", "rms": float(numpy.sqrt(numpy.mean(block ** 2))),
                       "a440": float(2 * magnitudes[440] / 48000), "a1000": float(2 * magnitudes[1000] / 48000),
                       "t": now})

    def routes(self, app):
        app.router.add_post("/rtc/room/{room}/join", self.join)
        app.router.add_post("/rtc/peer/{peer}/pin", self.pin)
        app.router.add_post("/rtc/room/{room}/stream/{key}/player", self.player)
        app.router.add_post("/rtc/peer/{peer}/close", self.close)

    async def join(self, request):
        offer = (await request.read()).decode()
        self.note({"kind": "offer", "query": request.query_string, "sdp": offer})
        if self.knobs().get("media") == "refuse":
            return web.Response(status=500, text="x" * 1024)
        if self.knobs().get("media") == "ok":
            return web.Response(status=200, text="OK")
        session = Session(self, "-" if self.knobs().get("media") == "nosession" else "alphaBravoCharlie" + name())
        answer = await session.answer(offer)
        self.sessions[session.peer] = session
        self.note({"kind": "answer", "peer": session.peer, "sdp": answer})
        return web.Response(text=answer, content_type="application/sdp")

    async def pin(self, request):
        body = (await request.read()).decode()
        peer = request.match_info["peer"]
        self.note({"kind": "pin", "peer": peer, "body": body})
        session = self.sessions.get(peer)
        if session:
            session.pin(json.loads(body).get("streams", []))
        return web.json_response({})

    async def player(self, request):
        key = request.match_info["key"]
        offer = (await request.read()).decode()
        self.note({"kind": "player", "key": key, "query": request.query_string, "path": request.path})
        if key not in COLOURS or not key.startswith("scr-") or self.knobs().get("player") == "refuse":
            return web.json_response({"error": "no such stream"}, status=404)
        pc = RTCPeerConnection()
        await pc.setRemoteDescription(RTCSessionDescription(offer, "offer"))
        for t in pc.getTransceivers():
            t.sender.replaceTrack(Colour(COLOURS[key]))
            t.direction = "sendonly"
        await pc.setLocalDescription(await pc.createAnswer())
        session = "screen" + name()
        self.players[session] = pc
        return web.Response(text=answer_text(pc.localDescription.sdp, session), content_type="application/sdp")

    async def close(self, request):
        peer = request.match_info["peer"]
        self.note({"kind": "close", "peer": peer})
        session = self.sessions.pop(peer, None)
        pc = session.pc if session else self.players.pop(peer, None)
        if pc:
            await pc.close()
        return web.json_response({})

    async def vanish(self):
        for session in list(self.sessions.values()):
            await session.pc.close()
        self.sessions.clear()


class Session:
    def __init__(self, server, peer):
        self.server = server
        self.peer = peer
        self.pc = RTCPeerConnection()
        self.slots = {}  # mid -> transceiver
        self.channel = None
        self.seq = 0
        self.on_slots = []
        self.speaker = ""
        self.counts = {}

    async def answer(self, offer):
        pc = self.pc

        @pc.on("track")
        def on_track(track):
            asyncio.ensure_future(self.count(track))

        @pc.on("connectionstatechange")
        def on_state():
            self.server.note({"kind": "state", "peer": self.peer, "state": pc.connectionState})
            if pc.connectionState == "failed":
                asyncio.ensure_future(pc.close())

        @pc.on("datachannel")
        def on_channel(channel):
            self.server.note({"kind": "channel", "label": channel.label, "ordered": channel.ordered,
                              "maxRetransmits": channel.maxRetransmits})

        await pc.setRemoteDescription(RTCSessionDescription(offer, "offer"))
        for t in pc.getTransceivers():
            if t.mid == "1":
                t.sender.replaceTrack(Tone(440))
                t.direction = "sendonly"
            elif t.kind == "video" and t.mid.isdigit() and 3 <= int(t.mid) <= 10:
                t.direction = "sendonly"
                self.slots[t.mid] = t
        self.channel = pc.createDataChannel("switchers")
        self.channel.on("open", self.send_switchers)
        asyncio.ensure_future(self.watch_speaker())
        await pc.setLocalDescription(await pc.createAnswer())
        return answer_text(pc.localDescription.sdp, self.peer)

    async def count(self, track):
        mid = next((t.mid for t in self.pc.getTransceivers() if t.receiver.track is track), "?")
        frames = 0
        sound = []
        latest = 0.0
        try:
            while True:
                frame = await track.recv()
                frames += 1
                if frames in (1, 10, 50) or frames % 100 == 0:
                    self.server.note({"kind": "received", "mid": mid, "media": track.kind, "frames": frames})
                self.server.note_return(track.kind, frame, frames, sound)
                latest = time.time()
        except Exception:
            pass
        if frames:
            self.server.note({"kind": "return-end", "media": track.kind, "last": latest})

    def pin(self, streams):
        self.on_slots = []
        for i in range(8):
            t = self.slots.get(str(i + 3))
            key = streams[i] if i < len(streams) else ""
            if t:
                t.sender.replaceTrack(Colour(COLOURS[key]) if key in COLOURS else None)
            self.on_slots.append(key)
        self.send_switchers()

    def send_switchers(self):
        if not self.channel or self.channel.readyState != "open":
            return
        self.seq += 1
        message = {"seq": self.seq, "mainSpeaker": self.speaker,
                   "switchers": [{"name": key + "-alias-1", "video": True} if key else {"name": "", "video": False}
                                 for key in self.on_slots]}
        self.channel.send(json.dumps(message))
        self.server.note({"kind": "switchers", "peer": self.peer, "message": message})
        garbage = self.server.knobs().get("garbage")
        if garbage:
            self.channel.send(bytes(range(256)) * 4)
            self.channel.send(json.dumps({"seq": 0, "switchers": [{"name": "cam-p9", "video": True}]}))

    async def watch_speaker(self):
        while self.pc.connectionState != "closed":
            speaker = self.server.knobs().get("speaker", "")
            if speaker != self.speaker:
                self.speaker = speaker
                self.send_switchers()
            await asyncio.sleep(0.1)
