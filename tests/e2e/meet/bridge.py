"""The fake video bridge behind the fake focus (focus.py), on aiortc: one
bundled connection per program in a room, offered as the focus offers it.
aiortc makes the offer (Alice's and Bob's sound and camera, a data
section; candidates kept on 10.77.0.2 only), which becomes a Jingle
session-initiate with contents "audio", "video" and "data" and the sources
as a json-message (FID groups, owners "alice" and "bob"); the program's
session-accept becomes aiortc's answer, without candidates: aiortc learns
the program's address from its checks. Alice sends red pictures and a
440 Hz tone, Bob green ones and 660 Hz, 320x180 at 15 a second.

What aiortc decodes of the program's own camera and sound goes next to
the log: return-<n>.png a picture a second, return.wav the sound, and
return.jsonl a line a second per kind (pictures or sound blocks so far,
the picture size or the sound's RMS over that second, the wall time; for
pictures also "pts", the picture's stream time in seconds from the
program's RTP stamps, by which a judge counts the program's rate whatever
the lag of this decoder).

KVN_MEET_BRIDGE_PICTURE names a video file: Alice's camera sends its
first picture as it decodes (its size, its planes untouched) instead of
red, and the cameras go as H.264 (the program's return then finds no
decoder here). KVN_MEET_BRIDGE_JITTER_MS holds each of Alice's pictures back up to
that many milliseconds more, at random, its timestamp unchanged. The
receiver reports the program sends about the bridge's streams go to the
focus log ("receiver-report": the stream, fraction lost, jitter).
"""
import asyncio
import fractions
import json
import math
import os
import re
import struct
import time
import wave
import xml.etree.ElementTree as ET
import zlib

import random

import av
import numpy
from aiortc import MediaStreamTrack, RTCPeerConnection, RTCSessionDescription
from aiortc.rtcrtpsender import RTCRtpSender
from aiortc.rtp import RtcpRrPacket, RtcpSrPacket
from av import AudioFrame, VideoFrame

JINGLE = "urn:xmpp:jingle:1"
RTP = "urn:xmpp:jingle:apps:rtp:1"
ICE = "urn:xmpp:jingle:transports:ice-udp:1"
DTLS = "urn:xmpp:jingle:apps:dtls:0"
FB = "urn:xmpp:jingle:apps:rtp:rtcp-fb:0"
HDREXT = "urn:xmpp:jingle:apps:rtp:rtp-hdrext:0"
SCTP = "urn:xmpp:jingle:transports:dtls-sctp:1"
# The sandbox's LAN side: the program's ICE agent finds no path to an
# address held on the loopback interface (10.99.0.x).
BRIDGE_ADDRESS = "10.77.0.2"
PEOPLE = (("alice", 440, (255, 0, 0)), ("bob", 660, (0, 255, 0)))


class Colour(MediaStreamTrack):
    kind = "video"

    def __init__(self, rgb):
        super().__init__()
        picture = numpy.zeros((180, 320, 3), numpy.uint8)
        picture[:, :] = rgb
        self.picture = picture
        self.count = 0

    async def recv(self):
        await asyncio.sleep(1 / 15)
        frame = VideoFrame.from_ndarray(self.picture, format="rgb24")
        frame.pts = self.count * 6000
        frame.time_base = fractions.Fraction(1, 90000)
        self.count += 1
        return frame


class FilePicture(MediaStreamTrack):
    """The first picture of a file, as decoded, at 15 a second; each held
    back by up to `jitter` seconds more, at random."""
    kind = "video"

    def __init__(self, path, jitter):
        super().__init__()
        with av.open(path) as container:
            decoded = next(container.decode(video=0))
        self.planes = decoded.to_ndarray()
        self.format = decoded.format.name
        self.jitter = jitter
        self.count = 0
        self.start = None

    async def recv(self):
        if self.start is None:
            self.start = time.time()
        due = self.start + self.count / 15 + random.uniform(0, self.jitter)
        await asyncio.sleep(max(0, due - time.time()))
        frame = VideoFrame.from_ndarray(self.planes, format=self.format)
        frame.pts = self.count * 6000
        frame.time_base = fractions.Fraction(1, 90000)
        self.count += 1
        return frame


def camera(who, rgb):
    picture = os.environ.get("KVN_MEET_BRIDGE_PICTURE")
    if who == "alice" and picture:
        return FilePicture(picture, float(os.environ.get("KVN_MEET_BRIDGE_JITTER_MS", "0")) / 1000)
    return Colour(rgb)


def read_reports(record):
    """The program's reports about what the bridge sends, to the log."""
    handle = RTCRtpSender._handle_rtcp_packet

    async def reading(self, packet):
        if isinstance(packet, (RtcpRrPacket, RtcpSrPacket)):
            for report in packet.reports:
                if report.ssrc == self._ssrc:
                    record({"kind": "receiver-report", "media": self.kind, "ssrc": report.ssrc,
                            "lost": report.fraction_lost, "jitter": report.jitter})
        await handle(self, packet)
    RTCRtpSender._handle_rtcp_packet = reading


class Tone(MediaStreamTrack):
    kind = "audio"

    def __init__(self, hz):
        super().__init__()
        self.hz = hz
        self.at = 0

    async def recv(self):
        await asyncio.sleep(0.02)
        t = (numpy.arange(960) + self.at) / 48000
        self.at += 960
        wave = (0.3 * 32767 * numpy.sin(2 * math.pi * self.hz * t)).astype(numpy.int16)
        frame = AudioFrame.from_ndarray(numpy.repeat(wave, 2).reshape(1, -1), format="s16", layout="stereo")
        frame.sample_rate = 48000
        frame.pts = self.at - 960
        frame.time_base = fractions.Fraction(1, 48000)
        return frame


def write_png(path, rgb):
    """An 8-bit RGB PNG of a height x width x 3 array (no imaging library here)."""
    height, width, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path + ".part", "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))
    os.replace(path + ".part", path)


async def record_return(track, folder, note):
    """Decodes the program's track until it ends (see the module's text)."""
    count, second, started = 0, -1, time.time()
    sound, squares, heard = None, 0.0, 0
    try:
        while True:
            frame = await track.recv()
            count += 1
            now = time.time()
            if track.kind == "video":
                entry = {"kind": "return-video", "frames": count, "w": frame.width, "h": frame.height, "t": now,
                         "pts": frame.time}
                if int(now - started) != second:
                    second = int(now - started)
                    write_png(os.path.join(folder, "return-%d.png" % second), frame.to_ndarray(format="rgb24"))
                    note(dict(entry, png="return-%d.png" % second))
            else:
                if sound is None:
                    sound = wave.open(os.path.join(folder, "return.wav"), "wb")
                    sound.setnchannels(len(frame.layout.channels))
                    sound.setsampwidth(2)
                    sound.setframerate(frame.sample_rate)
                samples = frame.to_ndarray().astype(numpy.int16)
                sound.writeframes(samples.tobytes())
                squares += float(numpy.sum((samples / 32768.0) ** 2))
                heard += samples.size
                entry = {"kind": "return-audio", "blocks": count, "t": now}
                if int(now - started) != second:  # the RMS of the last second's sound
                    second = int(now - started)
                    note(dict(entry, rms=math.sqrt(squares / max(heard, 1))))
                    squares, heard = 0.0, 0
    except Exception:
        pass
    finally:
        if sound is not None:
            sound.close()
        if count:
            note(dict(entry, final=True))


def sections(sdp):
    head, *media = re.split(r"\r\n(?=m=)", sdp.strip())
    return head.split("\r\n"), [m.split("\r\n") for m in media]


def content(lines, name, master):
    """One m-section as a Jingle content, on the transport of `master` (the
    section the answer's bundle keeps)."""
    element = ET.Element("content", {"creator": "initiator", "name": name, "senders": "both"})
    kind = lines[0][2:].split()[0]
    values = {}
    for line in lines:
        key, _, value = line[2:].partition(":")
        values.setdefault(key, []).append(value)
    if kind != "application":
        description = ET.SubElement(element, "{%s}description" % RTP, {"media": kind})
        fmtp = {v.split(" ", 1)[0]: v.split(" ", 1)[1] for v in values.get("fmtp", [])}
        for rtpmap in values.get("rtpmap", []):
            pt, codec = rtpmap.split(" ", 1)
            parts = codec.split("/")
            attributes = {"id": pt, "name": parts[0], "clockrate": parts[1]}
            if len(parts) > 2:
                attributes["channels"] = parts[2]
            payload = ET.SubElement(description, "payload-type", attributes)
            for item in fmtp.get(pt, "").split(";"):
                if "=" in item:
                    k, v = item.split("=", 1)
                    ET.SubElement(payload, "parameter", {"name": k.strip(), "value": v.strip()})
            for fb in values.get("rtcp-fb", []):
                fpt, _, rest = fb.partition(" ")
                if fpt == pt:
                    kind_, _, sub = rest.partition(" ")
                    ET.SubElement(payload, "{%s}rtcp-fb" % FB, dict({"type": kind_}, **({"subtype": sub} if sub else {})))
        for ext in values.get("extmap", []):
            ident, uri = ext.split(" ", 1)
            ET.SubElement(description, "{%s}rtp-hdrext" % HDREXT, {"id": ident.split("/")[0], "uri": uri})
    values = {}
    for line in master:
        key, _, value = line[2:].partition(":")
        values.setdefault(key, []).append(value)
    transport = ET.SubElement(element, "{%s}transport" % ICE,
                              {"ufrag": values["ice-ufrag"][0], "pwd": values["ice-pwd"][0]})
    if kind == "application":
        ET.SubElement(transport, "{%s}sctpmap" % SCTP,
                      {"number": "5000", "protocol": "webrtc-datachannel", "streams": "1024"})
    hash_, value = values["fingerprint"][0].split(" ", 1)
    ET.SubElement(transport, "{%s}fingerprint" % DTLS, {"hash": hash_, "setup": "actpass"}).text = value
    for i, candidate in enumerate(values.get("candidate", [])):
        f = candidate.split()
        if f[4] != BRIDGE_ADDRESS or f[2].lower() != "udp":
            continue
        ET.SubElement(transport, "candidate", {"component": f[1], "foundation": f[0], "generation": "0",
                                               "id": "c%d" % i, "ip": f[4], "port": f[5], "priority": f[3],
                                               "protocol": "udp", "type": f[7]})
    return element


def ssrcs(lines):
    """(primary, rtx) of an m-section's sender."""
    own = [int(l.split(":")[1].split()[0]) for l in lines if l.startswith("a=ssrc:")]
    fid = [l for l in lines if l.startswith("a=ssrc-group:FID")]
    if fid:
        a, b = fid[0].split()[1:3]
        return int(a), int(b)
    return (own[0] if own else 0), 0


def answer_sdp(offer, accept):
    """aiortc's answer: its own offer with the program's credentials and
    sources, VP8 (H.264 with a picture of the run's) and Opus only, no
    candidates."""
    ufrag = pwd = fingerprint = ""
    own = {}
    for c in accept.iter("{%s}content" % JINGLE):
        t = c.find("{%s}transport" % ICE)
        if t is not None:
            ufrag, pwd = t.get("ufrag", ""), t.get("pwd", "")
            f = t.find("{%s}fingerprint" % DTLS)
            fingerprint = f.text if f is not None else ""
        d = c.find("{%s}description" % RTP)
        if d is not None:
            s = d.find("{urn:xmpp:jingle:apps:rtp:ssma:0}source")
            if s is not None:
                own[c.get("name")] = s.get("ssrc")
    head, media = sections(offer)
    out = [l for l in head if not l.startswith("a=ice-options")]
    seen = set()
    for lines in media:
        kind = lines[0][2:].split()[0]
        first = kind not in seen
        seen.add(kind)
        keep_pt = None
        if kind != "application":
            maps = {l[9:].split(" ", 1)[0]: l.split(" ", 1)[1] for l in lines if l.startswith("a=rtpmap:")}
            want = "opus" if kind == "audio" else "h264" if os.environ.get("KVN_MEET_BRIDGE_PICTURE") else "vp8"
            main = [pt for pt, c in maps.items() if c.lower().startswith(want + "/")
                    and (want != "h264" or any(l.startswith("a=fmtp:%s " % pt) and "packetization-mode=1" in l
                                               for l in lines))][:1]
            rtx = [l[7:].split(" ", 1)[0] for l in lines
                   if l.startswith("a=fmtp:") and main and ("apt=%s" % main[0]) in l]
            keep_pt = set(main + rtx)
        for line in lines:
            if line.startswith("m=") and keep_pt is not None:
                f = line.split()
                line = " ".join(f[:3] + [p for p in f[3:] if p in keep_pt])
            elif line.startswith(("a=candidate", "a=end-of-candidates", "a=ssrc", "a=msid")):
                continue
            elif line.startswith(("a=rtpmap:", "a=fmtp:", "a=rtcp-fb:")) and keep_pt is not None:
                if line.split(":", 1)[1].split(" ", 1)[0] not in keep_pt:
                    continue
            elif line.startswith("a=ice-ufrag:"):
                line = "a=ice-ufrag:" + ufrag
            elif line.startswith("a=ice-pwd:"):
                line = "a=ice-pwd:" + pwd
            elif line.startswith("a=fingerprint:"):
                line = "a=fingerprint:sha-256 " + fingerprint
            elif line == "a=setup:actpass":
                line = "a=setup:active"
            elif line in ("a=sendrecv", "a=sendonly"):
                line = "a=sendrecv" if first and kind in own and kind != "application" else "a=recvonly"
            out.append(line)
        if first and own.get(kind):
            out.append("a=ssrc:%s cname:kavren" % own[kind])
    return "\r\n".join(out) + "\r\n"


class Bridge:
    def __init__(self, record, folder):
        self.record = record
        self.folder = folder
        self.pcs = {}
        read_reports(record)

    def note(self, entry):
        with open(os.path.join(self.folder, "return.jsonl"), "a") as out:
            out.write(json.dumps(entry) + "\n")

    async def offer(self, sid):
        """A session-initiate's jingle element for a new connection `sid`."""
        pc = RTCPeerConnection()
        self.pcs[sid] = {"pc": pc}

        @pc.on("connectionstatechange")
        def changed():
            self.record({"kind": "bridge", "sid": sid, "state": pc.connectionState})

        @pc.on("track")
        def track(t):
            asyncio.ensure_future(record_return(t, self.folder, self.note))

        @pc.on("datachannel")
        def channel(ch):
            self.record({"kind": "bridge-channel", "sid": sid, "label": ch.label, "protocol": ch.protocol})

            @ch.on("message")
            def message(text):
                self.record({"kind": "colibri", "sid": sid, "text": text})
            self.greet(sid, ch)

        for _, hz, _ in PEOPLE:
            pc.addTrack(Tone(hz))
        for who, _, rgb in PEOPLE:
            pc.addTrack(camera(who, rgb))
        if os.environ.get("KVN_MEET_BRIDGE_PICTURE"):
            # The picture goes as H.264 (offered first, and the one the
            # answer keeps), which says its colour only in tags it may leave
            # out: VP8 always says BT.601. What the program sends back then
            # finds no decoder here.
            codecs = RTCRtpSender.getCapabilities("video").codecs
            first = [c for c in codecs if c.mimeType == "video/H264"]
            preferred = first + [c for c in codecs if c not in first]
            for transceiver in pc.getTransceivers():
                if transceiver.kind == "video":
                    transceiver.setCodecPreferences(preferred)
        pc.createDataChannel("sctp", negotiated=True, id=999)
        await pc.setLocalDescription(await pc.createOffer())
        sdp = pc.localDescription.sdp
        self.pcs[sid]["offer"] = sdp
        _, media = sections(sdp)
        jingle = ET.Element("{%s}jingle" % JINGLE, {"action": "session-initiate", "sid": sid})
        audio = [m for m in media if m[0].startswith("m=audio")]
        video = [m for m in media if m[0].startswith("m=video")]
        data = [m for m in media if m[0].startswith("m=application")]
        jingle.append(content(audio[0], "audio", audio[0]))
        jingle.append(content(video[0], "video", audio[0]))
        jingle.append(content(data[0], "data", audio[0]))
        sources = {}
        for i, (who, _, _) in enumerate(PEOPLE):
            v, r = ssrcs(video[i])
            a, _ = ssrcs(audio[i])
            sources[who] = [[{"s": v, "n": who + "-v0"}], [["FID", v, r]] if r else [], [{"s": a, "n": who + "-a0"}]]
        self.pcs[sid]["sources"] = sources
        message = ET.SubElement(jingle, "{http://jitsi.org/jitmeet}json-message")
        message.text = json.dumps({"sources": sources})
        return jingle

    def greet(self, sid, ch):
        """What the bridge says once the program's channel is open: the
        source maps of the offer, statistics and Alice as the speaker."""
        sources = self.pcs[sid]["sources"]
        video = [{"source": who + "-v0", "owner": who, "ssrc": lists[0][0]["s"], "videoType": "CAMERA",
                  "rtx": lists[1][0][2] if lists[1] else 0} for who, lists in sources.items()]
        audio = [{"source": who + "-a0", "owner": who, "ssrc": lists[2][0]["s"]} for who, lists in sources.items()]
        for message in ({"colibriClass": "VideoSourcesMap", "mappedSources": video},
                        {"colibriClass": "AudioSourcesMap", "mappedSources": audio},
                        {"colibriClass": "EndpointStats", "from": "alice", "bitrate": {"download": 1}},
                        {"colibriClass": "DominantSpeakerEndpointChangeEvent", "dominantSpeakerEndpoint": "alice"}):
            ch.send(json.dumps(message))

    async def accepted(self, sid, jingle):
        entry = self.pcs.get(sid)
        if not entry:
            return
        sdp = answer_sdp(entry["offer"], jingle)
        await entry["pc"].setRemoteDescription(RTCSessionDescription(sdp, "answer"))
        self.record({"kind": "bridge", "sid": sid, "state": "answered", "sdp": sdp})

    async def close(self, sid):
        entry = self.pcs.pop(sid, None)
        if entry:
            await entry["pc"].close()
