#!/usr/bin/python3
"""The aiortc peer of rtc_echo.js: offers to the program's "rtc.echo" hook
and judges what comes back, in rounds, through files in WORK/rtc/:
  offer-<n>.json   {"name", "sdp"}        written here
  answer-<n>.json  {"sdp"}                written by the program
  done-<n>.json                           the program saw what it waited for
  result-<n>.json  what aiortc decoded    written here
  stats-<n>.json   the hook's stats       written by the program, then this
                                          round's connection closes
Rounds: "h264" (a solid #2060C0 picture in H.264 and a 1 kHz tone in Opus),
"vp8" (the picture in VP8), "badfp" (H.264 and Opus offered with a false
certificate fingerprint); with coturn (turn.json): "relay" (the h264 round
with both sides relay-only through it: aiortc's offer holds relayed
candidates alone and the program is told to use the relay alone) and
"deadrelay" (the program relay-only through a relay address no one holds). Every clear RTP payload aiortc sends or decrypts
is noted (its first bytes, hex) in clear-payloads.txt for the wire check.
Test peers leave abs-send-time out: aiortc 1.4's bundle parser mixes its id
up with audio-level.
  aiortc_peer.py WORK
"""
import asyncio
import fractions
import json
import os
import sys
import time

import av
import numpy as np

import aiortc.codecs
import aiortc.rtcdtlstransport as dtls
import aioice.ice
import aiortc.rtcicetransport as ice_module
from aiortc import RTCConfiguration, RTCIceServer, RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, MediaStreamError, VideoStreamTrack
from aiortc.rtp import is_rtcp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rtc_peers"))
from peer_files import Folder  # noqa: E402

WORK = sys.argv[1]
FOLDER = os.path.join(WORK, "rtc")
COLOUR = (0x20, 0x60, 0xC0)
TONE_HZ = 1000
RATE = 48000

aiortc.codecs.HEADER_EXTENSIONS["video"] = [
    e for e in aiortc.codecs.HEADER_EXTENSIONS["video"] if "abs-send-time" not in e.uri]

ROUNDS = [
    {"name": "h264", "video": "video/H264", "audio": True},
    {"name": "vp8", "video": "video/VP8", "audio": False},
    {"name": "badfp", "video": "video/H264", "audio": True, "falseFingerprint": True},
]
TURN_ROUNDS = [
    {"name": "relay", "video": "video/H264", "audio": True, "relay": True},
    {"name": "deadrelay", "video": "video/H264", "audio": True, "deadRelay": True},
]

clear = set()
received = {"rtp": 0}


def payload_prefix(data):
    cc = data[0] & 0x0F
    at = 12 + 4 * cc
    if data[0] & 0x10 and len(data) >= at + 4:
        at += 4 + 4 * int.from_bytes(data[at + 2:at + 4], "big")
    return data[at:at + 12].hex() if len(data) >= at + 12 else None


original_send = dtls.RTCDtlsTransport._send_rtp
original_handle = dtls.RTCDtlsTransport._handle_rtp_data


async def send_rtp(self, data):
    if not is_rtcp(data):
        prefix = payload_prefix(data)
        if prefix:
            clear.add(prefix)
    await original_send(self, data)


async def handle_rtp(self, data, arrival_time_ms):
    received["rtp"] += 1
    prefix = payload_prefix(data)
    if prefix:
        clear.add(prefix)
    await original_handle(self, data, arrival_time_ms)


dtls.RTCDtlsTransport._send_rtp = send_rtp
dtls.RTCDtlsTransport._handle_rtp_data = handle_rtp


class SolidPicture(VideoStreamTrack):
    def __init__(self):
        super().__init__()
        self.picture = np.zeros((240, 320, 3), np.uint8)
        self.picture[:, :] = COLOUR

    async def recv(self):
        pts, time_base = await self.next_timestamp()
        frame = av.VideoFrame.from_ndarray(self.picture, format="rgb24")
        frame.pts = pts
        frame.time_base = time_base
        return frame


class Tone(AudioStreamTrack):
    def __init__(self):
        super().__init__()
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
        data = (0.4 * 32767 * np.sin(2 * np.pi * TONE_HZ * t)).astype(np.int16).reshape(1, -1)
        frame = av.AudioFrame.from_ndarray(data, format="s16", layout="mono")
        frame.sample_rate = RATE
        frame.pts = self.sample
        frame.time_base = fractions.Fraction(1, RATE)
        self.sample += samples
        return frame


files = Folder(FOLDER)
wait_file = files.wait
write = files.write


def prefer(transceiver, kind, mime):
    codecs = [c for c in RTCRtpSender.getCapabilities(kind).codecs if c.mimeType == mime]
    transceiver.setCodecPreferences(codecs)


def fingerprint_of(sdp):
    for line in sdp.splitlines():
        if line.startswith("a=fingerprint:sha-256 "):
            return line.split(" ", 1)[1].strip()
    return ""


def peak_hz(samples):
    block = samples[-RATE:]
    spectrum = np.abs(np.fft.rfft(block * np.hanning(len(block))))
    return float(np.argmax(spectrum) * RATE / len(block))


def relay_only_kwargs(servers):
    """aiortc 1.4 has no transport policy of its own; aioice has."""
    kwargs = original_kwargs(servers)
    kwargs["transport_policy"] = aioice.ice.TransportPolicy.RELAY
    return kwargs


original_kwargs = ice_module.connection_kwargs


async def play(n, plan, turn):
    received["rtp"] = 0
    program = {}
    if plan.get("relay"):
        url = "turn:%s:%d" % (turn["host"], turn["port"])
        ice_module.connection_kwargs = relay_only_kwargs  # until the round ends
        pc = RTCPeerConnection(RTCConfiguration(iceServers=[
            RTCIceServer(urls=url, username=turn["username"], credential=turn["credential"])]))
        program = {"iceServers": ["turn:%s:%s@%s:%d" % (turn["username"], turn["credential"], turn["host"], turn["port"])],
                   "relayOnly": True}
    elif plan.get("deadRelay"):
        pc = RTCPeerConnection()
        # An address on the namespace's network that no one holds: nothing answers.
        program = {"iceServers": ["turn:kvn:s3cret@10.77.0.9:%d" % turn["port"]], "relayOnly": True}
    else:
        pc = RTCPeerConnection()
    frames = {"count": 0, "rgb": None}
    audio = []

    async def read_video(track):
        while True:
            try:
                frame = await track.recv()
            except MediaStreamError:
                return
            rgb = frame.to_ndarray(format="rgb24")
            h, w = rgb.shape[:2]
            frames["rgb"] = [float(v) for v in rgb[h // 4:3 * h // 4, w // 4:3 * w // 4].reshape(-1, 3).mean(axis=0)]
            frames["count"] += 1

    async def read_audio(track):
        while True:
            try:
                frame = await track.recv()
            except MediaStreamError:
                return
            data = frame.to_ndarray().astype(np.float64).reshape(-1)
            channels = len(frame.layout.channels)
            audio.append(data.reshape(-1, channels)[:, 0] / 32768.0)

    @pc.on("track")
    def on_track(track):
        asyncio.ensure_future(read_video(track) if track.kind == "video" else read_audio(track))

    prefer(pc.addTransceiver(SolidPicture(), direction="sendrecv"), "video", plan["video"])
    if plan["audio"]:
        prefer(pc.addTransceiver(Tone(), direction="sendrecv"), "audio", "audio/opus")
    await pc.setLocalDescription(await pc.createOffer())
    sdp = pc.localDescription.sdp
    fingerprint = fingerprint_of(sdp)
    if plan.get("falseFingerprint"):
        flipped = ("00" if fingerprint[:2] != "00" else "11") + fingerprint[2:]
        sdp = sdp.replace(fingerprint, flipped)
    write("offer-%d.json" % n, dict(program, name=plan["name"], sdp=sdp))
    answer = await wait_file("answer-%d.json" % n, 60)
    await pc.setRemoteDescription(RTCSessionDescription(sdp=answer["sdp"], type="answer"))

    result = {"name": plan["name"], "fingerprint": fingerprint}
    if plan.get("falseFingerprint") or plan.get("deadRelay"):
        await wait_file("done-%d.json" % n, 60)
        await asyncio.sleep(0.5)  # anything already on its way arrives
    else:
        until = time.time() + 40
        while time.time() < until:
            heard = sum(len(a) for a in audio)
            # Enough to judge: the pictures, and a second of the tone for its frequency.
            if frames["count"] >= 40 and (not plan["audio"] or heard >= 1.25 * RATE):
                break
            await asyncio.sleep(0.1)
    result["frames"] = frames["count"]
    result["rgb"] = frames["rgb"]
    result["audioSamples"] = int(sum(len(a) for a in audio))
    if audio and result["audioSamples"] >= RATE:
        result["peakHz"] = peak_hz(np.concatenate(audio))
    result["rtpReceived"] = received["rtp"]
    result["state"] = pc.connectionState
    result["offeredCandidateTypes"] = sorted({line.split(" typ ")[1].split()[0] for line in sdp.splitlines()
                                              if line.startswith("a=candidate:")})
    result["offeredAddresses"] = sorted({"%s:%s" % tuple(line.split()[4:6]) for line in sdp.splitlines()
                                         if line.startswith("a=candidate:")})
    for transceiver in pc.getTransceivers()[:1]:
        nominated = transceiver.sender.transport.transport._connection._nominated.get(1)
        if nominated:
            result["pair"] = [nominated.local_candidate.type, nominated.remote_candidate.type]
    write("result-%d.json" % n, result)
    await wait_file("stats-%d.json" % n, 60)
    await pc.close()
    ice_module.connection_kwargs = original_kwargs


async def main():
    turn_file = os.path.join(FOLDER, "turn.json")
    turn = json.load(open(turn_file)) if os.path.exists(turn_file) else None
    rounds = ROUNDS + (TURN_ROUNDS if turn else [])
    try:
        for n, plan in enumerate(rounds, 1):
            await play(n, plan, turn)
    finally:
        with open(os.path.join(FOLDER, "clear-payloads.txt"), "w") as f:
            f.write("\n".join(sorted(clear)) + "\n")
        write("finished.json", {"rounds": len(rounds)})


asyncio.run(main())
