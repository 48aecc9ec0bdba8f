#!/usr/bin/python3
"""aiortc guests of the call server, driven by the e2e script through
files in WORK/guests/: the script writes go-<n>.json, this answers with
done-<n>.json. Requests:
  {"do": "join", "guest": name, "password", "host": Host header,
   "video": "video/H264" | "video/VP8" | null, "profile": H.264's
   profile-level-id to offer alone (default: every H.264 of aiortc),
   "audio": bool | the one audio codec ("audio/PCMU"; true: Opus),
   "audioFirst": bool (the audio section before the video),
   "file": a video file whose first picture, as decoded, is sent instead,
   "answerOnly": bool (the answer is read, not applied: a peer that
   cannot take it still shows what the program wrote),
   "channel": bool, "colour": [r, g, b], "size": [w, h], "moving": bool
   (a white bar crossing the colour, 8 px a picture), "fps": pictures a
   second (30), "tone": Hz,
   "dropPercent": n, "source": address, "wait": bool, "relay": URL, "id"}
      posts an offer to /call/join (with "relay": to that plain-HTTP
      relay's /api/join for Call ID "id"); {"status", "body"}; with "wait"
      also waits for the connection ("state")
  {"do": "post", "path", "body" (text), "source"}      {"status", "body"}
  {"do": "posts", "posts": [{"path", "body", "source"}, ...]}   {"answers": [{"status", "body"}, ...]}
      one after the other, each on a connection of its own
  {"do": "messages", "guest"}     the data-channel texts received so far
  {"do": "send", "guest", "text"}  one text on the data channel
  {"do": "received", "guest"}     what came back: {"frames", "fps" (over the
      last 2 s), "size", "centre" (the middle pixel as BT.709 RGB), "tones"
      (the level in dBFS of 440 Hz and 1 kHz over the last second of sound),
      "seconds" (of sound received)}
  {"do": "state", "guest"}        {"state", "lost", "resent", "nacked"}
  {"do": "restart", "guest", "colour": [r, g, b], "back": n}
      from the next picture on, the guest's video goes out under another
      SSRC with its sequence numbers n behind (as a sender that starts its
      stream over), in the new colour, key frames forced for 3 s
      {"ssrc"}
  {"do": "lumas", "guest"}       {"lumas": [[time, luma of the middle pixel], ...]}
      of the last 600 pictures decoded
  {"do": "hop", "flips": n}       aiortc's own hop, for a latency beside it:
      two aiortc connections in this process, one sending 1280x720 at 30 a
      second that turns from black to white and back every 400 ms, the
      other decoding; {"ms": [from each turn to its first decoded picture]}
  {"do": "replay", "guest", "password", "name", "source"}
      posts the guest's own offer to /call/join again, as someone who
      caught it would; {"status", "body"}
  {"do": "close", "guest"}
Test peers leave abs-send-time out: aiortc 1.4's bundle parser mixes its
id up with audio-level. The guest's lost packets ("dropPercent") are
dropped before they are sent, and kept so that a NACK brings them back.
  guests.py WORK ADDRESS PORT
"""
import asyncio
import fractions
import http.client
import json
import os
import random
import socket
import sys
import time

import av
import numpy as np

import aiortc.codecs
import aiortc.rtcdtlstransport as dtls
from aiortc import RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, VideoStreamTrack
from aiortc.rtp import is_rtcp
from request_files import next_request, post_https, write_answer

WORK, ADDRESS, PORT = sys.argv[1], sys.argv[2], int(sys.argv[3])
FOLDER = os.path.join(WORK, "guests")
RATE = 48000

aiortc.codecs.HEADER_EXTENSIONS["video"] = [
    e for e in aiortc.codecs.HEADER_EXTENSIONS["video"] if "abs-send-time" not in e.uri]

guests = {}


class SolidPicture(VideoStreamTrack):
    def __init__(self, colour, size, moving=False, fps=30):
        super().__init__()
        self.picture = np.zeros((size[1], size[0], 3), np.uint8)
        self.picture[:, :] = colour
        self.moving = moving
        self.frames = 0
        self.fps = fps
        self.start = None

    async def paced(self):
        """aiortc's own pace is 30 a second; another rate on the same 90 kHz clock."""
        if self.fps == 30:
            return await self.next_timestamp()
        if self.start is None:
            self.start = time.time()
        due = self.start + self.frames / self.fps
        if due > time.time():
            await asyncio.sleep(due - time.time())
        return int(self.frames * 90000 / self.fps), fractions.Fraction(1, 90000)

    async def recv(self):
        pts, time_base = await self.paced()
        if not self.moving:
            self.frames += 1
        picture = self.picture
        if self.moving:
            # A white bar an eighth of the width wide, one step further each picture.
            picture = self.picture.copy()
            width = picture.shape[1]
            left = (self.frames * 8) % width
            picture[:, left:left + width // 8] = 255
            self.frames += 1
        frame = av.VideoFrame.from_ndarray(picture, format="rgb24")
        frame.pts = pts
        frame.time_base = time_base
        return frame


class FilePicture(VideoStreamTrack):
    """The first picture of a file, as decoded (its size, its planes
    untouched), again and again."""
    def __init__(self, path):
        super().__init__()
        with av.open(path) as container:
            decoded = next(container.decode(video=0))
        self.planes = decoded.to_ndarray()
        self.format = decoded.format.name

    async def recv(self):
        pts, time_base = await self.next_timestamp()
        frame = av.VideoFrame.from_ndarray(self.planes, format=self.format)
        frame.pts = pts
        frame.time_base = time_base
        return frame


class Tone(AudioStreamTrack):
    def __init__(self, hz):
        super().__init__()
        self.hz = hz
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
        data = (0.5 * 32767 * np.sin(2 * np.pi * self.hz * t)).astype(np.int16).reshape(1, -1)
        frame = av.AudioFrame.from_ndarray(data, format="s16", layout="mono")
        frame.sample_rate = RATE
        frame.pts = self.sample
        frame.time_base = fractions.Fraction(1, RATE)
        self.sample += samples
        return frame


# Loss on a guest's video: a packet's first send is dropped now and then;
# aiortc keeps it in its history, so a NACK brings it back (a resend of the
# same sequence number on the same SSRC, there being no RTX here).
loss = {}      # video SSRC -> percent
dropped = {}   # video SSRC -> count
first_sends = set()
restarts = {}  # video SSRC -> {"ssrc": new SSRC, "offset": to add to sequence numbers, "active"}
marked = {}    # video SSRC -> whether its last packet ended a picture
original_send_rtp = dtls.RTCDtlsTransport._send_rtp


def restarted(data):
    """The packet as the restarted stream sends it, from the first packet
    of a picture on."""
    ssrc = int.from_bytes(data[8:12], "big")
    restart = restarts.get(ssrc)
    last_marked = marked.get(ssrc, False)
    marked[ssrc] = bool(data[1] & 0x80)
    if restart is None or not (restart["active"] or last_marked):
        return data
    restart["active"] = True
    sequence = (int.from_bytes(data[2:4], "big") + restart["offset"]) & 0xFFFF
    return data[:2] + sequence.to_bytes(2, "big") + data[4:8] + restart["ssrc"].to_bytes(4, "big") + data[12:]


async def lossy_send_rtp(self, data):
    if len(data) >= 12 and not is_rtcp(data):
        data = restarted(data)
        ssrc = int.from_bytes(data[8:12], "big")
        percent = loss.get(ssrc)
        if percent:
            key = (ssrc, int.from_bytes(data[2:4], "big"))
            if key not in first_sends:
                first_sends.add(key)
                if random.randrange(100) < percent:
                    dropped[ssrc] = dropped.get(ssrc, 0) + 1
                    return
    await original_send_rtp(self, data)


def centre_rgb(frame):
    """The middle pixel of a decoded picture as RGB, read as BT.709 limited range."""
    if frame.format.name != "yuv420p":
        frame = frame.reformat(format="yuv420p")
    def sample(index, x, y):
        plane = frame.planes[index]
        return float(np.frombuffer(plane, np.uint8).reshape(-1, plane.line_size)[y, x])
    w, h = frame.width, frame.height
    y = sample(0, w // 2, h // 2) - 16
    u = sample(1, w // 4, h // 4) - 128
    v = sample(2, w // 4, h // 4) - 128
    r = 1.164 * y + 1.793 * v
    g = 1.164 * y - 0.213 * u - 0.533 * v
    b = 1.164 * y + 2.112 * u
    return [int(max(0, min(255, round(c)))) for c in (r, g, b)]


def tone_levels(samples):
    """dBFS of 440 Hz and 1 kHz in the last second of mono samples."""
    if len(samples) < RATE:
        return {}
    x = np.array(samples[-RATE:], dtype=np.float64) / 32768.0
    window = np.hanning(len(x))
    magnitudes = np.abs(np.fft.rfft(x * window)) * 2 / window.sum()
    def level(hz):
        k = int(round(hz * len(x) / RATE))
        return float(20 * np.log10(max(magnitudes[k - 2:k + 3].max(), 1e-9)))
    return {"440": level(440), "1000": level(1000)}


async def consume(guest, track):
    while True:
        try:
            frame = await track.recv()
        except Exception:
            return
        if track.kind == "video":
            video = guest["video"]
            video["times"].append(time.time())
            del video["times"][:-200]
            video["size"] = [frame.width, frame.height]
            video["lumas"].append([time.time(), centre_luma(frame)])
            del video["lumas"][:-600]
            if video["count"] % 5 == 0:
                video["centre"] = centre_rgb(frame)
            video["count"] += 1
        else:
            data = frame.to_ndarray().reshape(-1, len(frame.layout.channels)).mean(axis=1)
            guest["sound"].extend(int(v) for v in data)
            guest["soundSamples"] += len(data)
            del guest["sound"][:-2 * RATE]


def centre_luma(frame):
    plane = frame.planes[0]
    return memoryview(plane)[(frame.height // 2) * plane.line_size + frame.width // 2]


class FlipPicture(VideoStreamTrack):
    """1280x720 at 30 a second, black or white as `white` says; `turned` is
    when it last changed."""

    def __init__(self):
        super().__init__()
        self.white = False
        self.turned = None
        self.frames = {v: av.VideoFrame.from_ndarray(np.full((720, 1280, 3), v, np.uint8), format="rgb24")
                       for v in (0, 255)}

    async def recv(self):
        pts, time_base = await self.next_timestamp()
        frame = self.frames[255 if self.white else 0].reformat(format="yuv420p")
        frame.pts, frame.time_base = pts, time_base
        return frame


async def hop(request):
    sender, receiver = RTCPeerConnection(), RTCPeerConnection()
    track = FlipPicture()
    sender.addTrack(track)
    prefer(sender.getTransceivers()[0], "video", "video/H264")
    latencies, seen = [], {"luma": None}
    arrived = asyncio.Event()

    @receiver.on("track")
    def on_track(incoming):
        async def read():
            while True:
                try:
                    frame = await incoming.recv()
                except Exception:
                    return
                bright = centre_luma(frame) > 128
                if track.turned is not None and bright == track.white and seen["luma"] != bright:
                    latencies.append(1000 * (time.time() - track.turned))
                    arrived.set()
                seen["luma"] = bright
        asyncio.ensure_future(read())

    await sender.setLocalDescription(await sender.createOffer())
    await receiver.setRemoteDescription(sender.localDescription)
    await receiver.setLocalDescription(await receiver.createAnswer())
    await sender.setRemoteDescription(receiver.localDescription)
    await asyncio.sleep(2)  # connected and decoding
    for _ in range(int(request.get("flips", 12))):
        await asyncio.sleep(0.4)
        arrived.clear()
        track.white = not track.white
        track.turned = time.time()
        await asyncio.wait_for(arrived.wait(), 5)
    await sender.close()
    await receiver.close()
    return {"ms": latencies}


def received(guest):
    video = guest["video"]
    now = time.time()
    recent = [t for t in video["times"] if t > now - 2.0]
    fps = (len(recent) - 1) / (recent[-1] - recent[0]) if len(recent) > 2 and recent[-1] > recent[0] else 0
    return {"frames": video["count"], "fps": fps, "size": video["size"], "centre": video["centre"],
            "tones": tone_levels(guest["sound"]), "seconds": guest["soundSamples"] / RATE}


def prefer(transceiver, kind, mime, profile=None):
    codecs = [c for c in RTCRtpSender.getCapabilities(kind).codecs
              if c.mimeType == mime and (profile is None or c.parameters.get("profile-level-id") == profile)]
    transceiver.setCodecPreferences(codecs)


def post_relay(relay, body, timeout=40):
    address, port = relay.split("//", 1)[-1].rsplit(":", 1)
    connection = http.client.HTTPConnection(address, int(port), timeout=timeout)
    connection.request("POST", "/api/join", body, {"Content-Type": "application/json"})
    response = connection.getresponse()
    answer = {"status": response.status, "body": response.read().decode("utf-8", "replace")}
    connection.close()
    return answer


def post(path, body, host=None, source=None, timeout=30):
    return post_https(ADDRESS, PORT, path, body, host, source, timeout)


async def join(request):
    name = request["guest"]
    pc = RTCPeerConnection()
    guest = {"pc": pc, "messages": [], "id": None, "password": request.get("password", ""),
             "video": {"count": 0, "times": [], "size": None, "centre": None, "lumas": []}, "sound": [], "soundSamples": 0,
             "tasks": []}
    guests[name] = guest

    @pc.on("track")
    def on_track(track):
        guest["tasks"].append(asyncio.ensure_future(consume(guest, track)))
    if request.get("channel", True):
        channel = pc.createDataChannel("kavr")
        guest["channel"] = channel

        @channel.on("message")
        def on_message(message):
            guest["messages"].append(message if isinstance(message, str) else "<binary>")
    def add_audio():
        audio = request.get("audio", True)
        if audio:
            prefer(pc.addTransceiver(Tone(request.get("tone", 1000)), direction="sendrecv"), "audio",
                   audio if isinstance(audio, str) else "audio/opus")
    if request.get("audioFirst"):
        add_audio()
    if request.get("video", "video/H264"):
        if request.get("file"):
            guest["picture"] = FilePicture(request["file"])
        else:
            guest["picture"] = SolidPicture(request.get("colour", [0xC0, 0x30, 0x20]), request.get("size", [640, 360]),
                                            request.get("moving", False), request.get("fps", 30))
        sender = pc.addTransceiver(guest["picture"], direction="sendrecv")
        guest["sender"] = sender.sender
        prefer(sender, "video", request.get("video", "video/H264"), request.get("profile"))
        if request.get("dropPercent"):
            guest["lossSsrc"] = sender.sender._ssrc
            loss[sender.sender._ssrc] = request["dropPercent"]
    if not request.get("audioFirst"):
        add_audio()
    await pc.setLocalDescription(await pc.createOffer())
    guest["offer"] = pc.localDescription.sdp
    body = {"password": request.get("password", ""), "name": request.get("name", name),
            "sdp": pc.localDescription.sdp}
    if "passwordNumber" in request:
        body["password"] = request["passwordNumber"]
    loop = asyncio.get_running_loop()
    if request.get("relay"):
        body["id"] = request.get("id", "")
        answer = await loop.run_in_executor(None, post_relay, request["relay"], json.dumps(body))
    else:
        answer = await loop.run_in_executor(None, post, "/call/join", json.dumps(body), request.get("host"),
                                            request.get("source"))
    try:
        reply = json.loads(answer["body"])
    except ValueError:
        reply = {}
    if answer["status"] == 200 and reply.get("sdp") and request.get("answerOnly"):
        guest["id"] = reply.get("id")
    elif answer["status"] == 200 and reply.get("sdp"):
        guest["id"] = reply.get("id")
        await pc.setRemoteDescription(RTCSessionDescription(sdp=reply["sdp"], type="answer"))
        if request.get("wait"):
            until = time.time() + 20
            while pc.connectionState != "connected" and time.time() < until:
                await asyncio.sleep(0.05)
    answer["state"] = pc.connectionState
    return answer


async def restart(guest, request):
    sender = guest["sender"]
    new = random.getrandbits(32) | 1
    restarts[sender._ssrc] = {"ssrc": new, "offset": (-request["back"]) & 0xFFFF, "active": False}
    guest["picture"].picture[:, :] = request["colour"]

    async def keyframes():
        # The program's key-frame requests name the new SSRC, which this
        # sender does not know: it makes its own for a while.
        for _ in range(10):
            sender._RTCRtpSender__force_keyframe = True
            await asyncio.sleep(0.3)
    guest["tasks"].append(asyncio.ensure_future(keyframes()))
    return {"ssrc": new}


async def serve(request):
    what = request["do"]
    loop = asyncio.get_running_loop()
    if what == "join":
        return await join(request)
    if what == "hop":
        return await hop(request)
    if what == "post":
        return await loop.run_in_executor(None, post, request["path"], request["body"], request.get("host"),
                                          request.get("source"))
    if what == "posts":
        return {"answers": await loop.run_in_executor(None, lambda: [
            post(p["path"], p["body"], p.get("host"), p.get("source")) for p in request["posts"]])}
    guest = guests.get(request.get("guest"))
    if guest is None:
        return {"error": "no guest " + str(request.get("guest"))}
    if what == "messages":
        return {"messages": guest["messages"]}
    if what == "send":
        guest["channel"].send(request["text"])
        return {}
    if what == "received":
        return received(guest)
    if what == "lumas":
        return {"lumas": guest["video"]["lumas"]}
    if what == "state":
        return {"state": guest["pc"].connectionState, "dropped": dropped.get(guest.get("lossSsrc"), 0)}
    if what == "restart":
        return await restart(guest, request)
    if what == "replay":
        body = {"password": request.get("password", guest["password"]), "name": request.get("name", "Replay"),
                "sdp": guest["offer"]}
        return await loop.run_in_executor(None, post, "/call/join", json.dumps(body), None, request.get("source"))
    if what == "close":
        await guest["pc"].close()
        return {"state": guest["pc"].connectionState}
    return {"error": "unknown request " + what}


async def main():
    dtls.RTCDtlsTransport._send_rtp = lossy_send_rtp
    os.makedirs(FOLDER, exist_ok=True)
    n = 1
    while True:
        request = next_request(FOLDER, n)
        if request is None:
            await asyncio.sleep(0.03)
            continue
        try:
            answer = await serve(request)
        except Exception as error:  # the script shows it
            answer = {"error": "%s: %s" % (type(error).__name__, error)}
        write_answer(FOLDER, n, answer)
        n += 1


asyncio.run(main())
