"""The Teams fake's call media (imported by teams_fake.py), on aiortc.

The conversation request's blob (the program's lobby offer, in the
service's SDP dialect) is translated by this file's own translator and
answered by aiortc; the answer goes back in the dialect with an acceptance
labelled "lobby". Admission (the "admit" command) is a renegotiation: aiortc
offers the main leg, a 440 Hz tone, CAMERAS camera lines and one share line
(H.264 only), and a negotiated dummy channel for the data line (the offer's
blob also goes to WORK/teams-offer.ngc); the
program's media answer is translated back and applied. Every leg's
"main-channel" (opened by the program) meets a controller that acks "syn",
sends heartbeats and speaker histories ("dsh"), obeys picture requests
("sr") with replaceTrack, and logs every message to WORK/teams-mcp.jsonl.

With the "record" knob the main leg also takes the program's camera and
sound: the first camera line is offered "sendrecv" (the line the program's
answer sends on) and what aiortc decodes goes to WORK/teams-return.mkv
(MediaRecorder, Matroska) and, in tenths of a second, to
WORK/teams-return.jsonl ("return-video": pictures so far, size, centre
luma of the newest; "return-audio": RMS and the tenth's end). A leave, or
the connection closing, ends the recording ("return-end": each kind's
last arrival). The "tone" knob is the meeting's pitch (440 Hz).

Media stay on the sandbox's veth pair: aiortc's candidates are kept on
10.77.0.2 only; the program's (a dummy in its dialect) never reach aiortc,
which learns the program's address from its checks.
"""
import asyncio
import json
import os
import re
import struct
import time

import aioice.ice
import numpy
from aiortc import MediaStreamTrack, RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.contrib.media import MediaRecorder
from aiortc.mediastreams import MediaStreamError

from bridge import Colour, Tone  # 320x180 at 15 a second; 48 kHz stereo

ADDRESS = "10.77.0.2"
CONV = "https://conv.teams.kavren.test"
CAMERAS = 2
# Participants: id, name, audio source, camera source (colour), share source (colour).
PEOPLE = (("8:p1", "P1", 10, (11, (255, 0, 0)), None),
          ("8:p2", "P2", 20, (21, (0, 255, 0)), (22, (0, 0, 255))))
STREAM_AUDIO, STREAM_CAMERA, STREAM_SHARE, STREAM_DATA = 1, 10, 20, 30


def people(knob):
    """PEOPLE, or the "people" knob's list of [id, name, audio source,
    [camera source, [r, g, b]] or null, [share source, [r, g, b]] or null,
    muted]: a run's own meeting. Each entry ends with its muted flag."""
    given = knob("people")
    if not given:
        return [p + (False,) for p in PEOPLE]
    pair = lambda e: (e[0], tuple(e[1])) if e else None
    return [(p[0], p[1], p[2], pair(p[3]), pair(p[4]), bool(p[5])) for p in given]

_connect = aioice.ice.Connection.connect


async def _patient_connect(self):
    # A media server that learns its peer from the peer's checks: with no
    # candidate of the program, wait for its first check before pairing.
    deadline = time.monotonic() + 10
    while not self._remote_candidates and not self._early_checks and time.monotonic() < deadline:
        await asyncio.sleep(0.02)
    await _connect(self)


aioice.ice.Connection.connect = _patient_connect


class Idle(MediaStreamTrack):
    """A line nobody was asked for yet: no pictures until a picture
    request hands it its source (replaceTrack does the rest)."""
    kind = "video"

    def __init__(self):
        super().__init__()
        self.source = asyncio.get_event_loop().create_future()

    async def recv(self):
        return await (await asyncio.shield(self.source)).recv()

    def follow(self, track):
        if not self.source.done():
            self.source.set_result(track)


class Tap(MediaStreamTrack):
    """Passes the program's track on to the recorder, noting what arrives.
    Sound reaches the recorder only from the first picture on (or 3 s after
    its own first frame, when no picture comes): the file's header, written at the first packet, then has the
    picture's size."""

    def __init__(self, source, note, pictured):
        super().__init__()
        self.kind = source.kind
        self.source, self.note, self.pictured = source, note, pictured
        self.frames, self.last, self.mark = 0, 0.0, 0.0
        self.sound = []
        self.since = None

    async def recv(self):
        while True:
            try:
                frame = await self.source.recv()
            except MediaStreamError:
                self.stop()
                raise
            self.noted(frame)
            self.since = self.since or time.time()
            if self.kind == "video":
                self.pictured.set()
            if self.pictured.is_set() or time.time() - self.since > 3:
                return frame

    def noted(self, frame):
        now = self.last = time.time()
        self.frames += 1
        if self.kind == "audio":
            self.sound.append(frame.to_ndarray().astype(numpy.float32).ravel() / 32768)
            if now - self.mark >= 0.1:
                block = numpy.concatenate(self.sound)
                self.note({"kind": "return-audio", "t": now, "rms": float(numpy.sqrt(numpy.mean(block ** 2)))})
                self.sound, self.mark = [], now
        else:
            plane = frame.planes[0]
            row = numpy.frombuffer(plane, numpy.uint8)[plane.line_size * (frame.height // 2):][:frame.width]
            luma = int(row[frame.width // 2])
            if now - self.mark >= 0.1 or abs(luma - getattr(self, "luma", luma)) > 64:
                self.note({"kind": "return-video", "t": now, "frames": self.frames, "w": frame.width,
                           "h": frame.height, "y": luma})
                self.mark = now
            self.luma = luma


# --- the dialect, written from the service's description of it ---------

def sections(sdp):
    lines = [l.rstrip("\r") for l in sdp.split("\n") if l.strip()]
    head, media = [], []
    for line in lines:
        if line.startswith("m="):
            media.append([line])
        elif media:
            media[-1].append(line)
        else:
            head.append(line)
    return head, media


def value(lines, prefix):
    found = [l[len(prefix):] for l in lines if l.startswith(prefix)]
    return found[0] if found else ""


DIRECTIONS = ("a=sendrecv", "a=sendonly", "a=recvonly", "a=inactive")
TRANSPORT = ("a=ice-ufrag:", "a=ice-pwd:", "a=fingerprint:", "a=setup:")


def standard(blob, offer):
    """The program's dialect (its offer or answer) as standard SDP for aiortc.
    Its dummy candidate is left out. aiortc's H.264 is Constrained Baseline:
    the High profile the lobby offer takes is read as its baseline subset.
    An answer is taken as it is: it answers aiortc's own profiles."""
    _, media = sections(blob)
    body, mids = [], []
    for lines in media:
        kind = lines[0][2:].split()[0]
        mid = value(lines, "a=mid:")
        mids.append(mid)
        transport = [l for l in lines if l.startswith(TRANSPORT)]
        if kind == "x-data":
            body += ["m=application 9 UDP/DTLS/SCTP webrtc-datachannel", "c=IN IP4 0.0.0.0", "a=mid:" + mid]
            body += transport + ["a=sctp-port:5000", "a=max-message-size:262144"]
            continue
        pts = lines[0].split()[3:]
        rtx = {l.split()[0][9:] for l in lines if l.startswith("a=rtpmap:") and " rtx/" in l}
        direction = next((l for l in lines if l in DIRECTIONS), "a=sendrecv")
        body += ["m=%s 9 UDP/TLS/RTP/SAVPF %s" % (kind, " ".join(pts)), "c=IN IP4 0.0.0.0", "a=mid:" + mid, direction]
        body += transport + ["a=rtcp-mux"]
        for line in lines:
            if line.startswith("a=extmap:"):
                body.append(line.replace("\\", "/"))
            elif line.startswith("a=rtpmap:"):
                body.append(line)
            elif line.startswith("a=fmtp:"):
                body.append(line.replace("profile-level-id=64001f", "profile-level-id=42e01f") if offer else line)
            elif line.startswith("a=rtcp-fb:") and "x-message" not in line:
                head, _, tail = line[10:].partition(" ")
                for pt in (p for p in pts if p not in rtx) if head == "*" else [head]:
                    body.append("a=rtcp-fb:%s %s" % (pt, tail))
        first = value(lines, "a=x-ssrc-range:").split("-")[0]
        if direction in ("a=sendrecv", "a=sendonly") and first not in ("", "1"):
            body.append("a=ssrc:%s cname:kavren" % first)
    head = ["v=0", "o=- 1 1 IN IP4 0.0.0.0", "s=-", "t=0 0", "a=group:BUNDLE " + " ".join(mids), "a=msid-semantic: WMS *"]
    return "\r\n".join(head + body) + "\r\n"


def dialect(sdp, labels, streams):
    """aiortc's description in the service's dialect: labels and stream ids
    by mid, SSRC ranges or FID groups, candidates on the veth pair only."""
    _, media = sections(sdp)
    mids = [value(lines, "a=mid:") for lines in media]
    out = ["v=0", "o=- 1 2 IN IP4 127.0.0.1", "s=-", "b=CT:4000", "t=0 0", "a=extmap-allow-mixed",
           "a=msid-semantic: WMS *", "a=group:BUNDLE " + " ".join(mids)]
    for lines, mid in zip(media, mids):
        kind = lines[0][2:].split()[0]
        transport = [l for l in lines if l.startswith(TRANSPORT)]
        candidates = [l for l in lines if l.startswith("a=candidate:") and (" %s " % ADDRESS) in l]
        stream = "a=x-source-streamid:%d" % streams.get(mid, 0)
        if kind == "application":
            out += ["m=x-data 1234 RTP/SAVP 127 126", "c=IN IP4 10.10.10.10", "a=x-data-protocol:sctp",
                    "a=rtpmap:127 x-data/90000", "a=rtpmap:126 rtx/90000", "a=fmtp:126 apt=127", "a=mid:" + mid,
                    "a=sendrecv"] + transport + candidates + [stream, "a=label:data"]
            continue
        pts = lines[0].split()[3:]
        direction = next((l for l in lines if l in DIRECTIONS), "a=sendrecv")
        out += ["m=%s 1234 RTP/SAVP %s" % (kind, " ".join(pts)), "c=IN IP4 10.10.10.10", "a=mid:" + mid, direction]
        out += transport + candidates + ["a=rtcp-mux"]
        out += [l for l in lines if l.startswith(("a=rtpmap:", "a=fmtp:", "a=rtcp-fb:"))]
        out += [l.replace("/", "\\") if "http:" in l else l for l in lines if l.startswith("a=extmap:")]
        fid = value(lines, "a=ssrc-group:FID ")
        ssrc = re.search(r"^a=ssrc:(\d+) ", "\n".join(lines), re.M)
        if fid:
            out.append("a=ssrc-group:FID " + fid)
        elif ssrc:
            out.append("a=x-ssrc-range:%s-%s" % (ssrc.group(1), ssrc.group(1)))
        out += [stream, "a=label:" + labels.get(mid, "main-video"),
                "a=x-signaling-fb:* x-message app send:src,vc recv:src" if kind == "video" else
                "a=x-signaling-fb:* x-message app send:dsh"]
    return "\r\n".join(out) + "\r\n"


# --- the media-control channel --------------------------------------------

def mcp_frame(sequence, stream, messages):
    head = bytes([0x10, 0x0F, 0x92, (sequence >> 8) & 0xFF, sequence & 0xFF, 0]) + struct.pack(">i", stream)
    return head + bytes([0x01, 0xFF, 0xFF, 0xFF, 0xFC, 0x01]) + json.dumps(messages, separators=(",", ":")).encode()


def read_mcp(data):
    marker = (data[0] & 0x0F) * 256 + data[1]
    return {"seq": data[3] << 8 | data[4], "stream": struct.unpack(">i", data[6:10])[0],
            "messages": json.loads(data[marker + 1:].decode())}


class Controller:
    """One leg's "main-channel" as the service's media controller speaks it."""

    def __init__(self, call, leg, channel):
        self.call, self.leg, self.channel = call, leg, channel
        self.sequence = 0
        self.beating = None
        channel.on("message", self.received)

    def send(self, messages):
        self.channel.send(mcp_frame(self.sequence, STREAM_DATA, messages))
        self.sequence += 1
        self.call.mcp({"leg": self.leg, "dir": "out", "messages": messages})

    def received(self, data):
        if isinstance(data, str):
            self.call.mcp({"leg": self.leg, "dir": "in", "text": data})
            return
        frame = read_mcp(data)
        self.call.mcp(dict(frame, leg=self.leg, dir="in"))
        for message in frame["messages"]:
            kind = message.get("type")
            if kind == "syn":
                self.send([{"type": "ack"}])
                if self.leg == "main":
                    self.beating = asyncio.ensure_future(self.beat())
            elif kind == "sr":
                self.call.picture(message["controlVideoStreaming"]["controlInfo"])

    async def beat(self):
        while self.channel.readyState == "open":
            self.send([{"type": "heartbeat"}])
            await asyncio.sleep(2)


# --- one call ---------------------------------------------------------------

class Call:
    def __init__(self, work, request, push, knob):
        self.work, self.request, self.push, self.knob = work, request, push, knob
        self.lobby = None
        self.main = None
        self.controllers = []
        self.links = {}
        self.senders = {}  # stream id -> the sender of that line
        self.colours = {}  # source id -> its picture track
        self.idle = {}  # stream id -> the line's first track
        self.recorder = None
        self.taps = []
        self.pictured = asyncio.Event()
        self.ending = None

    def note_return(self, entry):
        with open(os.path.join(self.work, "teams-return.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    async def left(self):
        """The program left (or its connection closed): once its tracks
        are quiet (at most 3 s), the recording ends and each kind's last
        arrival is noted."""
        if not self.recorder or self.ending:
            return
        self.ending = True
        quiet = 0.0
        while quiet < 3:
            latest = max([tap.last for tap in self.taps] + [0.0])
            if latest and time.time() - latest > 0.5 or all(t.readyState == "ended" for t in self.taps):
                break
            await asyncio.sleep(0.05)
            quiet += 0.05
        await self.recorder.stop()
        for tap in self.taps:
            self.note_return({"kind": "return-end", "media": tap.kind, "last": tap.last, "frames": tap.frames})

    def mcp(self, entry):
        entry["t"] = time.time()
        with open(os.path.join(self.work, "teams-mcp.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def url(self, name):
        invitation = self.request.get("callInvitation", {})
        return invitation.get("links", {}).get(name, "")

    def channels(self, pc, leg):
        @pc.on("datachannel")
        def opened(channel):
            self.mcp({"leg": leg, "dir": "open", "label": channel.label})
            self.controllers.append(Controller(self, leg, channel))

    async def accept(self):
        """aiortc answers the lobby offer; the acceptance puts the guest in the lobby."""
        blob = self.request["callInvitation"]["mediaContent"]["blob"]
        self.lobby = RTCPeerConnection()
        self.channels(self.lobby, "lobby")
        await self.lobby.setRemoteDescription(RTCSessionDescription(standard(blob, True), "offer"))
        await self.lobby.setLocalDescription(await self.lobby.createAnswer())
        answer = dialect(self.lobby.localDescription.sdp, {}, {})
        if self.knob("acceptance") == "noblob":
            answer = ""
        body = {"callAcceptance": {"links": {"acknowledgement": CONV + "/ack"},
                                   "mediaContent": {"blob": answer, "callLabel": "lobby"}}}
        await self.push(self.url("acceptance"), body)
        roster = {"participants": {}}
        for pid, name, audio, camera, share, muted in people(self.knob):
            streams = [{"type": "audio", "direction": "sendrecv", "sourceId": audio}]
            if camera:
                streams.append({"type": "video", "direction": "sendrecv", "sourceId": camera[0]})
            if share:
                streams.append({"type": "applicationsharing-video", "direction": "sendonly", "sourceId": share[0]})
            roster["participants"][pid] = {"details": {"displayName": name}, "state": "active",
                                           "endpoints": {"e": {"call": {"mediaStreams": streams},
                                                               "endpointState": {"state": {"isMuted": muted}}}}}
        await self.push(self.request["conversationRequest"]["roster"]["rosterUpdate"], roster)

    async def admit(self):
        """The renegotiation that lets the guest in: aiortc's main-leg offer,
        pushed to the link the program's acknowledgement of the acceptance
        gives. A script may admit as soon as the program says it waits in
        the lobby, before that acknowledgement arrived: the offer waits for
        it (20 s at most) instead of going nowhere."""
        for _ in range(1000):
            if self.links.get("mediaRenegotiation") or self.ending:
                break
            await asyncio.sleep(0.02)
        pc = self.main = RTCPeerConnection()
        self.channels(pc, "main")
        pc.addTrack(Tone(self.knob("tone")))
        recording = bool(self.knob("record"))
        if recording:
            self.recorder = MediaRecorder(os.path.join(self.work, "teams-return.mkv"), format="matroska")

            @pc.on("track")
            def arrived(track):
                # Record the sound and the first camera line, where the
                # program's camera comes (the only line its answer sends on).
                line = next(t for t in pc.getTransceivers() if t.receiver.track is track)
                if track.kind == "video" and line is not lines[0]:
                    return
                tap = Tap(track, self.note_return, self.pictured)
                self.taps.append(tap)
                self.recorder.addTrack(tap)

            @pc.on("connectionstatechange")
            async def changed():
                if pc.connectionState in ("closed", "failed"):
                    await self.left()
        h264 = [c for c in RTCRtpSender.getCapabilities("video").codecs
                if c.mimeType.lower() in ("video/h264", "video/rtx")]
        lines = []
        for i in range(CAMERAS + 1):
            both = recording and i == 0
            # Every line offers aiortc's H.264 profiles, Baseline and
            # Constrained Baseline: the program answers each as offered.
            transceiver = pc.addTransceiver(Idle(), direction="sendrecv" if both else "sendonly")
            transceiver.setCodecPreferences(h264)
            lines.append(transceiver)
        pc.createDataChannel("dummy", negotiated=True, id=1000)
        await pc.setLocalDescription(await pc.createOffer())
        labels, streams = {}, {}
        for transceiver in pc.getTransceivers():
            mid = transceiver.mid
            if transceiver.kind == "audio":
                labels[mid], streams[mid] = "main-audio", STREAM_AUDIO
        for i, transceiver in enumerate(lines):
            share = i == CAMERAS
            stream = STREAM_SHARE if share else STREAM_CAMERA + i
            labels[transceiver.mid] = "applicationsharing-video" if share else "main-video"
            streams[transceiver.mid] = stream
            self.senders[stream] = transceiver.sender
            self.idle[stream] = transceiver.sender.track
        _, media = sections(pc.localDescription.sdp)
        for section in media:
            if section[0].startswith("m=application"):
                streams[value(section, "a=mid:")] = STREAM_DATA
        blob = dialect(pc.localDescription.sdp, labels, streams)
        with open(os.path.join(self.work, "teams-offer.ngc"), "w") as f:
            f.write(blob)
        body = {"mediaNegotiation": {"links": {"mediaAnswer": CONV + "/mediaAnswer"},
                                     "mediaContent": {"blob": blob, "newOffer": True}}}
        await self.push(self.links.get("mediaRenegotiation", ""), body)

    async def answered(self, body):
        blob = body.get("mediaAnswer", {}).get("mediaContent", {}).get("blob", "")
        if self.main and blob:
            await self.main.setRemoteDescription(RTCSessionDescription(standard(blob, False), "answer"))
            if self.recorder and self.taps and not self.ending:
                await self.recorder.start()

    def picture(self, info):
        """An "sr": the line of that stream id shows that source."""
        sender = self.senders.get(info.get("streamMsid"))
        source = info.get("sourceId")
        if sender is None:
            return
        if source not in self.colours:
            for _, _, _, camera, share, _ in people(self.knob):
                for entry in (camera, share):
                    if entry and entry[0] == source:
                        self.colours[source] = Colour(entry[1])
        colour = self.colours.get(source)
        if colour is None:
            return
        idle = self.idle.pop(info.get("streamMsid"), None)
        if idle:
            idle.follow(colour)
        sender.replaceTrack(colour)

    def speaker(self, source):
        for controller in self.controllers:
            if controller.leg == "main" and controller.channel.readyState == "open":
                controller.send([{"type": "dsh", "history": [source]}])

    async def close(self):
        await self.left()
        for controller in self.controllers:
            if controller.beating:
                controller.beating.cancel()
        for pc in (self.lobby, self.main):
            if pc:
                await pc.close()
