#!/usr/bin/python3
"""aiortc guests of the call server, driven by the e2e script through
files in WORK/guests/: the script writes go-<n>.json, this answers with
done-<n>.json. Requests:
  {"do": "join", "guest": name, "password", "host": Host header,
   "video": "video/H264" | "video/VP8" | null, "audio": bool,
   "channel": bool, "colour": [r, g, b], "size": [w, h], "tone": Hz,
   "dropPercent": n, "source": address, "wait": bool}
      posts an offer to /call/join; {"status", "body"}; with "wait" also
      waits for the connection ("state")
  {"do": "post", "path", "body" (text), "source"}      {"status", "body"}
  {"do": "messages", "guest"}     the data-channel texts received so far
  {"do": "state", "guest"}        {"state", "lost", "resent", "nacked"}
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
import ssl
import sys
import time

import av
import numpy as np

import aiortc.codecs
import aiortc.rtcdtlstransport as dtls
from aiortc import RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, VideoStreamTrack
from aiortc.rtp import is_rtcp

WORK, ADDRESS, PORT = sys.argv[1], sys.argv[2], int(sys.argv[3])
FOLDER = os.path.join(WORK, "guests")
RATE = 48000

aiortc.codecs.HEADER_EXTENSIONS["video"] = [
    e for e in aiortc.codecs.HEADER_EXTENSIONS["video"] if "abs-send-time" not in e.uri]

guests = {}


class SolidPicture(VideoStreamTrack):
    def __init__(self, colour, size):
        super().__init__()
        self.picture = np.zeros((size[1], size[0], 3), np.uint8)
        self.picture[:, :] = colour

    async def recv(self):
        pts, time_base = await self.next_timestamp()
        frame = av.VideoFrame.from_ndarray(self.picture, format="rgb24")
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
original_send_rtp = dtls.RTCDtlsTransport._send_rtp


async def lossy_send_rtp(self, data):
    if len(data) >= 12 and not is_rtcp(data):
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


def prefer(transceiver, kind, mime):
    codecs = [c for c in RTCRtpSender.getCapabilities(kind).codecs if c.mimeType == mime]
    transceiver.setCodecPreferences(codecs)


def post(path, body, host=None, source=None, timeout=30):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    connection = http.client.HTTPSConnection(ADDRESS, PORT, context=context, timeout=timeout,
                                             source_address=(source, 0) if source else None)
    data = body.encode() if isinstance(body, str) else body
    connection.putrequest("POST", path, skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", host or "%s:%d" % (ADDRESS, PORT))
    connection.putheader("Content-Type", "application/json")
    connection.putheader("Content-Length", str(len(data)))
    connection.endheaders()
    connection.send(data)
    response = connection.getresponse()
    answer = {"status": response.status, "body": response.read().decode("utf-8", "replace")}
    connection.close()
    return answer


async def join(request):
    name = request["guest"]
    pc = RTCPeerConnection()
    guest = {"pc": pc, "messages": [], "id": None, "password": request.get("password", "")}
    guests[name] = guest
    if request.get("channel", True):
        channel = pc.createDataChannel("kavr")
        guest["channel"] = channel

        @channel.on("message")
        def on_message(message):
            guest["messages"].append(message if isinstance(message, str) else "<binary>")
    if request.get("video", "video/H264"):
        sender = pc.addTransceiver(SolidPicture(request.get("colour", [0xC0, 0x30, 0x20]),
                                                request.get("size", [640, 360])), direction="sendrecv")
        prefer(sender, "video", request.get("video", "video/H264"))
        if request.get("dropPercent"):
            guest["lossSsrc"] = sender.sender._ssrc
            loss[sender.sender._ssrc] = request["dropPercent"]
    if request.get("audio", True):
        prefer(pc.addTransceiver(Tone(request.get("tone", 1000)), direction="sendrecv"), "audio", "audio/opus")
    await pc.setLocalDescription(await pc.createOffer())
    body = {"password": request.get("password", ""), "name": request.get("name", name),
            "sdp": pc.localDescription.sdp}
    if "passwordNumber" in request:
        body["password"] = request["passwordNumber"]
    loop = asyncio.get_running_loop()
    answer = await loop.run_in_executor(None, post, "/call/join", json.dumps(body), request.get("host"),
                                        request.get("source"))
    try:
        reply = json.loads(answer["body"])
    except ValueError:
        reply = {}
    if answer["status"] == 200 and reply.get("sdp"):
        guest["id"] = reply.get("id")
        await pc.setRemoteDescription(RTCSessionDescription(sdp=reply["sdp"], type="answer"))
        if request.get("wait"):
            until = time.time() + 20
            while pc.connectionState != "connected" and time.time() < until:
                await asyncio.sleep(0.05)
    answer["state"] = pc.connectionState
    return answer


async def serve(request):
    what = request["do"]
    loop = asyncio.get_running_loop()
    if what == "join":
        return await join(request)
    if what == "post":
        return await loop.run_in_executor(None, post, request["path"], request["body"], request.get("host"),
                                          request.get("source"))
    guest = guests.get(request.get("guest"))
    if guest is None:
        return {"error": "no guest " + str(request.get("guest"))}
    if what == "messages":
        return {"messages": guest["messages"]}
    if what == "state":
        return {"state": guest["pc"].connectionState, "dropped": dropped.get(guest.get("lossSsrc"), 0)}
    if what == "close":
        await guest["pc"].close()
        return {"state": guest["pc"].connectionState}
    return {"error": "unknown request " + what}


async def main():
    dtls.RTCDtlsTransport._send_rtp = lossy_send_rtp
    os.makedirs(FOLDER, exist_ok=True)
    n = 1
    while True:
        path = os.path.join(FOLDER, "go-%d.json" % n)
        if not os.path.exists(path):
            await asyncio.sleep(0.03)
            continue
        with open(path) as f:
            request = json.load(f)
        try:
            answer = await serve(request)
        except Exception as error:  # the script shows it
            answer = {"error": "%s: %s" % (type(error).__name__, error)}
        done = os.path.join(FOLDER, "done-%d.json" % n)
        with open(done + ".tmp", "w") as f:
            json.dump(answer, f)
        os.replace(done + ".tmp", done)
        n += 1


asyncio.run(main())
