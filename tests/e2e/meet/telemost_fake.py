#!/usr/bin/python3
"""The fake Telemost deployment of the meeting sandbox: the conference API
(http.server over TLS on cloud-api.yandex.ru, 10.99.0.3:443) and a media
server (python3-websockets over TLS on goloom.kavren.test, 10.99.0.4:443)
speaking the service's wire texts, with aiortc as the media server's
media end.
  telemost_fake.py CERT KEY WORK
Logs (JSON lines in WORK): telemost-api.jsonl (every API request: path and
headers in order), telemost-ws.jsonl (every WebSocket connection's request
headers and every text it carried, both ways, as sent), and
telemost-media.json (what aiortc received on the publisher connection:
the picture's centre colour and size, the sound's strongest pitch, its
RMS and its amplitude at 440 Hz and 1 kHz).

The API answers by meeting number:
  12345678901 and any other   the meeting (room "room-1", peer "peer-kavren")
  404404404                   404 {"error":{"name":"NotFound"}}
  777777777, 1234567          {"room_id":..,"connection_type":"WAITING_ROOM"}
                              (WORK/telemost-admit makes it the meeting)
  502502502                   502 with an HTML page
  666666666                   200 with a body that is no JSON
  888888888                   held until WORK/telemost-release exists, then
                              the meeting (logged as {"answered": number})
  333333333                   the meeting, whose media server answers the
                              greeting and then sends "error" {"description":"x"}
The media server greets with "serverHello" (ping every 1000 ms, an ICE
list with a STUN and a TURN server), offers the subscriber connection
(pcSeq 7: four video sections v1-v4, two audio sections a1, a2; aiortc
sends #30A050 with a 1 kHz tone as A's camera on v1 and #2040C0 as B's
screen share on v2, a 1 kHz tone on a2 too), describes A (camera) and B
(camera and screen share), answers every "setSlots" with a "slotsConfig"
of its key (A -> v1, B's share -> v2), and answers the publisher's offer;
WORK/telemost-poor makes it rate the client's connection "POOR",
WORK/telemost-poor-anna Anna's;
WORK/telemost-drop makes it close the open connection (once: the file is
renamed telemost-dropped); WORK/telemost-many has it describe 2000 others
in one message first (once: renamed telemost-many-sent).
"""
import asyncio
import fractions
import http.server
import json
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse
import uuid

import av
import numpy as np
import websockets

import aiortc.codecs
from aiortc import RTCIceCandidate, RTCPeerConnection, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, MediaStreamError, VideoStreamTrack
from aiortc.sdp import candidate_from_sdp

CERT, KEY, WORK = sys.argv[1:4]
RATE = 48000
for kind in ("audio", "video"):
    aiortc.codecs.HEADER_EXTENSIONS[kind] = [
        e for e in aiortc.codecs.HEADER_EXTENSIONS[kind] if "abs-send-time" not in e.uri]

lock = threading.Lock()


def log(name, entry):
    entry["t"] = time.time()
    with lock, open(os.path.join(WORK, name), "a") as out:
        out.write(json.dumps(entry) + "\n")


def meeting(number):
    server = "wss://goloom.kavren.test/ws/" + number
    return {"room_id": "room-1", "peer_id": "peer-kavren", "credentials": "secret-credentials",
            "client_configuration": {"media_server_url": server, "service_name": "telemost"},
            "connection_type": "CONFERENCE", "media_platform": "GOLOOM"}


class Api(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/json"):
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        log("telemost-api.jsonl", {"path": self.path, "headers": [[k, v] for k, v in self.headers.items()]})
        key = urllib.parse.unquote(self.path.split("/conferences/", 1)[-1].split("/connection", 1)[0])
        number = key.rsplit("/j/", 1)[-1]
        if number == "404404404":
            self.answer(404, {"error": {"name": "NotFound"}})
        elif number == "502502502":
            self.answer(502, "<html><body>Bad gateway</body></html>", "text/html")
        elif number == "666666666":
            self.answer(200, '{"room_id": "room-1", "peer_id": \x00 garbage')
        elif number == "888888888":
            while not os.path.exists(os.path.join(WORK, "telemost-release")):
                time.sleep(0.05)
            self.answer(200, meeting(number))
            log("telemost-api.jsonl", {"answered": number})
        elif number in ("777777777", "1234567") and not os.path.exists(os.path.join(WORK, "telemost-admit")):
            self.answer(200, {"room_id": "room-1", "connection_type": "WAITING_ROOM"})
        else:
            self.answer(200, meeting(number))


class SolidPicture(VideoStreamTrack):
    def __init__(self, rgb, width=320, height=180):
        super().__init__()
        self.picture = np.zeros((height, width, 3), np.uint8)
        self.picture[:, :] = rgb

    async def recv(self):
        pts, time_base = await self.next_timestamp()
        frame = av.VideoFrame.from_ndarray(self.picture, format="rgb24")
        frame.pts = pts
        frame.time_base = time_base
        return frame


class Tone(AudioStreamTrack):
    def __init__(self, hz, level=0.3):
        super().__init__()
        self.hz = hz
        self.level = level
        self.sample = 0
        self.start = None

    async def recv(self):
        samples = 960
        if self.start is None:
            self.start = time.time()
        wait = self.start + self.sample / RATE - time.time()
        if wait > 0:
            await asyncio.sleep(wait)
        t = (np.arange(samples) + self.sample) / RATE
        data = (self.level * 32767 * np.sin(2 * np.pi * self.hz * t)).astype(np.int16).reshape(1, -1)
        frame = av.AudioFrame.from_ndarray(data, format="s16", layout="mono")
        frame.sample_rate = RATE
        frame.pts = self.sample
        frame.time_base = fractions.Fraction(1, RATE)
        self.sample += samples
        return frame


# aiortc numbers its sections; the media server's names for them.
SUBSCRIBER_MIDS = ["v1", "v2", "v3", "v4", "a1", "a2"]


def rename_mids(sdp, names):
    """Section ids renamed by the table `names` (a=mid and the BUNDLE group)."""
    def mid(match):
        return "a=mid:" + names.get(match.group(1), match.group(1))
    sdp = re.sub(r"a=mid:(\S+)", mid, sdp)
    return re.sub(r"a=group:BUNDLE ([^\r\n]*)",
                  lambda m: "a=group:BUNDLE " + " ".join(names.get(x, x) for x in m.group(1).split()), sdp)


def remote_candidate(text, mid, index):
    candidate = candidate_from_sdp(text.split(":", 1)[1] if text.startswith("candidate:") else text)
    candidate.sdpMid = mid
    candidate.sdpMLineIndex = index
    return candidate


class Connection:
    """One WebSocket: the client's session with this media server."""

    count = 0

    def __init__(self, ws, path):
        Connection.count += 1
        self.n = Connection.count
        self.ws = ws
        self.number = path.rsplit("/", 1)[-1]
        self.subscriber = None
        self.publisher = None
        self.to_aiortc = {m: str(i) for i, m in enumerate(SUBSCRIBER_MIDS)}
        self.from_aiortc = {str(i): m for i, m in enumerate(SUBSCRIBER_MIDS)}
        self.media = {"video": [], "audio": [], "connected": False, "subscriberConnected": False}

    async def send(self, name, payload):
        text = json.dumps({"uid": str(uuid.uuid4()), name: payload}, separators=(",", ":"))
        log("telemost-ws.jsonl", {"conn": self.n, "out": text})
        await self.ws.send(text)

    async def run(self):
        async for text in self.ws:
            log("telemost-ws.jsonl", {"conn": self.n, "in": text})
            try:
                message = json.loads(text)
            except ValueError:
                continue
            if not isinstance(message, dict) or "ack" in message:
                continue
            uid = message.get("uid", "")
            await self.ws.send(json.dumps({"uid": uid, "ack": {"status": {"code": "OK"}}}))
            for name, payload in message.items():
                if name != "uid":
                    await self.handle(name, payload)

    async def handle(self, name, payload):
        if name == "hello":
            await self.send("serverHello", {
                "rtcConfiguration": {"iceServers": [
                    {"urls": ["stun:10.99.0.4:3478"]},
                    {"urls": "turn:10.99.0.4:3478", "username": "kavren", "credential": "turn-secret"},
                    {"urls": [5, "bogus:10.99.0.4"]}]},
                "pingPongConfiguration": {"pingInterval": 1000}})
            if self.number == "333333333":
                await self.send("error", {"description": "x"})
                return
            await self.describe()
            await self.offer_subscriber()
            asyncio.ensure_future(self.rate_when_asked())
            asyncio.ensure_future(self.rate_anna_when_asked())
            asyncio.ensure_future(self.drop_when_asked())
        elif name == "ping":
            await self.send("pong", {})
        elif name == "subscriberSdpAnswer":
            sdp = rename_mids(payload["sdp"], self.to_aiortc)
            await self.subscriber.setRemoteDescription(RTCSessionDescription(sdp, "answer"))
        elif name == "webrtcIceCandidate":
            target = self.subscriber if payload.get("target") == "SUBSCRIBER" else self.publisher
            if target is None:
                return
            mid = payload.get("sdpMid", "")
            if target is self.subscriber:
                mid = self.to_aiortc.get(mid, mid)
            try:
                await target.addIceCandidate(remote_candidate(payload["candidate"], mid, 0))
            except Exception as error:  # a candidate aiortc cannot use
                log("telemost-ws.jsonl", {"conn": self.n, "note": "candidate refused: %s" % error})
        elif name == "setSlots":
            await self.send("slotsConfig", {"key": payload.get("key", 0), "slots": [
                {"participantVideoByMid": {"participantId": "A", "mid": "v1"}},
                {"participantScreenSharingByMid": {"participantId": "B", "mid": "v2"}}]})
        elif name == "publisherSdpOffer":
            await self.answer_publisher(payload["sdp"])

    async def rate_when_asked(self):
        """WORK/telemost-poor: the server rates the client's connection as poor."""
        while not self.ws.closed:
            if os.path.exists(os.path.join(WORK, "telemost-poor")):
                await self.send("selfQualityReport", {"networkScore": "POOR"})
                return
            await asyncio.sleep(0.1)

    async def rate_anna_when_asked(self):
        """WORK/telemost-poor-anna: the server rates Anna's connection as poor."""
        while not self.ws.closed:
            if os.path.exists(os.path.join(WORK, "telemost-poor-anna")):
                await self.send("upsertParticipantsQualityReport",
                                {"participantsQualityReport": [{"participantId": "A", "networkScore": "POOR"}]})
                return
            await asyncio.sleep(0.1)

    async def drop_when_asked(self):
        """WORK/telemost-drop: the connection is lost (once)."""
        flag = os.path.join(WORK, "telemost-drop")
        while not self.ws.closed:
            if os.path.exists(flag):
                os.replace(flag, os.path.join(WORK, "telemost-dropped"))
                log("telemost-ws.jsonl", {"conn": self.n, "note": "dropped"})
                await self.ws.close()
                return
            await asyncio.sleep(0.1)

    async def describe(self):
        # WORK/telemost-many (once): a crowd's description of over 64 KiB
        # first, which the small one after it replaces.
        many = os.path.join(WORK, "telemost-many")
        if os.path.exists(many):
            os.replace(many, os.path.join(WORK, "telemost-many-sent"))
            await self.send("updateDescription", {"description": [
                {"id": "P%d" % i, "meta": {"name": "Guest %d %s" % (i, "n" * 40)}} for i in range(2000)]})
        await self.send("updateDescription", {"description": [
            {"id": "A", "meta": {"name": "Anna", "sendAudio": True, "sendVideo": True}},
            {"id": "B", "meta": {"name": "Boris", "sendAudio": True, "sendVideo": True}, "sendSharing": True},
            {"id": "peer-kavren", "meta": {"name": "Kavren"}}]})

    async def offer_subscriber(self):
        pc = self.subscriber = RTCPeerConnection()

        @pc.on("connectionstatechange")
        def changed():
            log("telemost-ws.jsonl", {"conn": self.n, "subscriber": pc.connectionState})
            if pc.connectionState == "connected":
                self.media["subscriberConnected"] = True
                self.save()

        pc.addTransceiver(SolidPicture((0x30, 0xA0, 0x50), 640, 360), direction="sendonly")
        pc.addTransceiver(SolidPicture((0x20, 0x40, 0xC0)), direction="sendonly")
        pc.addTransceiver("video", direction="sendonly")
        pc.addTransceiver("video", direction="sendonly")
        pc.addTransceiver(Tone(1000), direction="sendonly")
        pc.addTransceiver(Tone(1000, 0.1), direction="sendonly")  # never cancels A's tone
        await pc.setLocalDescription(await pc.createOffer())
        sdp = rename_mids(pc.localDescription.sdp, self.from_aiortc)
        await self.send("subscriberSdpOffer", {"pcSeq": 7, "sdp": sdp})

    async def answer_publisher(self, sdp):
        pc = self.publisher = RTCPeerConnection()

        @pc.on("connectionstatechange")
        def changed():
            log("telemost-ws.jsonl", {"conn": self.n, "publisher": pc.connectionState})
            self.media["connected"] = pc.connectionState == "connected"
            self.save()

        @pc.on("track")
        def on_track(track):
            asyncio.ensure_future(self.consume(track))

        await pc.setRemoteDescription(RTCSessionDescription(sdp, "offer"))
        await pc.setLocalDescription(await pc.createAnswer())
        await self.send("publisherSdpAnswer", {"sdp": pc.localDescription.sdp})

    async def consume(self, track):
        """The program's picture (the centre's colour) and sound (its pitch)."""
        samples = []
        while True:
            try:
                frame = await track.recv()
            except MediaStreamError:
                return
            if track.kind == "video":
                rgb = frame.to_ndarray(format="rgb24")
                h, w = rgb.shape[:2]
                self.media["video"] = [int(c) for c in rgb[h // 2, w // 2]] + [w, h]
                self.media["frames"] = self.media.get("frames", 0) + 1
            else:
                data = frame.to_ndarray().astype(np.float64).reshape(-1)
                channels = len(frame.layout.channels)
                samples.extend(data[::channels] / 32768.0)
                if len(samples) >= RATE:
                    block = np.array(samples[-RATE:])
                    magnitudes = np.abs(np.fft.rfft(block))
                    self.media["audio"] = [float(np.argmax(magnitudes[1:]) + 1) * frame.sample_rate / RATE,
                                           float(np.sqrt(np.mean(block ** 2)))]
                    # The amplitude at 440 Hz and 1 kHz (a one-second block: bin = Hz).
                    self.media["tones"] = {str(hz): float(2 * magnitudes[hz] / RATE) for hz in (440, 1000)}
                    samples = samples[-RATE:]
            self.save()

    def save(self):
        path = os.path.join(WORK, "telemost-media.json")
        with lock, open(path + ".tmp", "w") as out:
            json.dump(dict(self.media, conn=self.n), out)
        os.replace(path + ".tmp", path)

    async def close(self):
        for pc in (self.subscriber, self.publisher):
            if pc is not None:
                await pc.close()


async def media_server(websocket, path):
    log("telemost-ws.jsonl", {"open": path, "headers": [[k, v] for k, v in websocket.request_headers.raw_items()]})
    connection = Connection(websocket, path)
    try:
        await connection.run()
    except websockets.ConnectionClosed:
        pass
    finally:
        log("telemost-ws.jsonl", {"conn": connection.n, "closed": True})
        await connection.close()


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    api = http.server.ThreadingHTTPServer(("10.99.0.3", 443), Api)
    api.socket = context.wrap_socket(api.socket, server_side=True)
    threading.Thread(target=api.serve_forever, daemon=True).start()

    async def serve():
        async with websockets.serve(media_server, "10.99.0.4", 443, ssl=context, ping_interval=None):
            open(os.path.join(WORK, "telemost-up"), "w").close()
            await asyncio.Future()

    asyncio.run(serve())


main()
