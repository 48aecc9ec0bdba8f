#!/usr/bin/python3
"""The aiortc peer of meeting_media.js: a meeting participant in front of
the program's "meetings.media" hook, in rounds, through files in
WORK/media/:
  offer-<n>.json   {"name", "sdp"}   written here
  answer-<n>.json  {"sdp"}           written by the program
  mute-<n>.json                      written here after 2 s of the program's
                                     picture and sound: time to mute its sound
  muted-<n>.json                     written by the program once muted
  result-<n>.json  what aiortc saw   written here; WORK/media/<n>/ holds a PNG
                                     of the program's picture each second
                                     (pic-*.png), its sound before and after
                                     the mute (sound-*.wav)
  closed-<n>.json                    written by the program; the round ends
Round 1 offers VP8 and Opus both ways, round 2 H.264 only. aiortc sends a
red 320x180 picture and a 440 Hz tone. Test peers leave abs-send-time out:
aiortc 1.4's bundle parser mixes its id up with audio-level.
  aiortc_peer.py WORK
"""
import asyncio
import fractions
import os
import struct
import sys
import time
import wave
import zlib

import av
import numpy as np

import aiortc.codecs
from aiortc import RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, MediaStreamError, VideoStreamTrack

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rtc_peers"))
from peer_files import Folder  # noqa: E402

WORK = sys.argv[1]
FOLDER = os.path.join(WORK, "media")
files = Folder(FOLDER)
RED = (0xE0, 0x20, 0x20)
TONE_HZ = 440
RATE = 48000

for kind in ("audio", "video"):
    aiortc.codecs.HEADER_EXTENSIONS[kind] = [
        e for e in aiortc.codecs.HEADER_EXTENSIONS[kind] if "abs-send-time" not in e.uri]

ROUNDS = [
    {"name": "vp8", "video": "video/VP8", "audio": True},
    {"name": "h264", "video": "video/H264", "audio": False},
]


class SolidPicture(VideoStreamTrack):
    def __init__(self):
        super().__init__()
        self.picture = np.zeros((180, 320, 3), np.uint8)
        self.picture[:, :] = RED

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
        data = (0.3 * 32767 * np.sin(2 * np.pi * TONE_HZ * t)).astype(np.int16).reshape(1, -1)
        frame = av.AudioFrame.from_ndarray(data, format="s16", layout="mono")
        frame.sample_rate = RATE
        frame.pts = self.sample
        frame.time_base = fractions.Fraction(1, RATE)
        self.sample += samples
        return frame


def save_png(path, rgb):
    """An RGB picture as PNG (no imaging library here)."""
    height, width = rgb.shape[:2]
    rows = b"".join(b"\x00" + rgb[y].tobytes() for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack("!I", len(data)) + body + struct.pack("!I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack("!IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def save_wav(path, chunks):
    samples = np.concatenate(chunks) if chunks else np.zeros(0)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes((np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes())


async def play(n, plan):
    folder = os.path.join(FOLDER, str(n))
    os.makedirs(folder, exist_ok=True)
    pc = RTCPeerConnection()
    video = {"frames": 0, "times": [], "size": None, "saved": 0}
    sound = {"phase": "before", "before": [], "after": [], "packets": {"before": [], "after": []}}

    async def read_video(track):
        while True:
            try:
                frame = await track.recv()
            except MediaStreamError:
                return
            now = time.time()
            video["frames"] += 1
            video["times"].append(now)
            video["size"] = [frame.width, frame.height]
            if video["frames"] == 1 or now - video["times"][0] >= video["saved"]:
                # The stream is tagged BT.709 (what the program's encoders write).
                picture = frame.reformat(format="rgb24", src_colorspace="ITU709")
                save_png(os.path.join(folder, "pic-%02d.png" % video["saved"]), picture.to_ndarray())
                video["saved"] += 1

    async def read_audio(track):
        while True:
            try:
                frame = await track.recv()
            except MediaStreamError:
                return
            data = frame.to_ndarray().astype(np.float64).reshape(-1)
            channels = len(frame.layout.channels)
            sound[sound["phase"]].append(data.reshape(-1, channels)[:, 0] / 32768.0)
            sound["packets"][sound["phase"]].append(time.time())

    @pc.on("track")
    def on_track(track):
        asyncio.ensure_future(read_video(track) if track.kind == "video" else read_audio(track))

    transceiver = pc.addTransceiver(SolidPicture(), direction="sendrecv")
    transceiver.setCodecPreferences(
        [c for c in RTCRtpSender.getCapabilities("video").codecs if c.mimeType == plan["video"]])
    if plan["audio"]:
        pc.addTransceiver(Tone(), direction="sendrecv")
    await pc.setLocalDescription(await pc.createOffer())
    files.write("offer-%d.json" % n, {"name": plan["name"], "sdp": pc.localDescription.sdp})
    answer = await files.wait("answer-%d.json" % n, 60)
    await pc.setRemoteDescription(RTCSessionDescription(sdp=answer["sdp"], type="answer"))

    # Two seconds of the program's picture (and sound), then its sound muted
    # for one more.
    until = time.time() + 40
    while video["frames"] < 60 or (plan["audio"] and sum(len(c) for c in sound["before"]) < 2 * RATE):
        if time.time() > until:
            break
        await asyncio.sleep(0.02)
    first_after = video["frames"]
    files.write("mute-%d.json" % n, {})
    await files.wait("muted-%d.json" % n, 30)
    await asyncio.sleep(0.2)  # what was encoded before the mute arrives
    sound["phase"] = "after"
    mark = time.time()
    while time.time() - mark < 1.2:
        await asyncio.sleep(0.05)

    times = video["times"]
    spans = [t for t in times if times[-1] - t <= 2.0]
    result = {
        "name": plan["name"],
        "state": pc.connectionState,
        "frames": video["frames"],
        "framesAfterMute": video["frames"] - first_after,
        "size": video["size"],
        "fps": (len(spans) - 1) / (spans[-1] - spans[0]) if len(spans) > 2 and spans[-1] > spans[0] else 0,
        "pictures": video["saved"],
    }
    for phase in ("before", "after"):
        stamps = sound["packets"][phase]
        result["audio_" + phase] = len(stamps)
        result["audioRate_" + phase] = (len(stamps) - 1) / (stamps[-1] - stamps[0]) if len(stamps) > 2 else 0
        save_wav(os.path.join(folder, "sound-%s.wav" % phase), sound[phase])
    files.write("result-%d.json" % n, result)
    await files.wait("closed-%d.json" % n, 60)
    await pc.close()


async def main():
    for n, plan in enumerate(ROUNDS, 1):
        await play(n, plan)
    files.write("finished.json", {"rounds": len(ROUNDS)})


asyncio.run(main())
