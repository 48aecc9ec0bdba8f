#!/usr/bin/python3
"""aiortc as the receiver of rtc.nack_recovery: it answers the program's
H.264 offer, drops every tenth RTP packet the first time it arrives, as
the wire would, before SRTP sees it (its own NACK generator asks for
each, and the resent copy passes SRTP's replay check), records what it decodes to FOLDER/
received.mp4 and reports, through files in FOLDER:
  offer.json   {"sdp"}           written by the test
  answer.json  {"sdp"}           written here
  done.json    {"frames": n}     the test sent n frames
  result.json  what aiortc saw   written here, once n frames were decoded
                                 (or none came for 10 s) and the file is closed
  h264_receiver.py FOLDER
"""
import asyncio
import os
import sys
import time

from aiortc import RTCPeerConnection, RTCSessionDescription
from aiortc.contrib.media import MediaRecorder
from aiortc.mediastreams import MediaStreamError, MediaStreamTrack
import aioice
from aiortc import rtcrtpreceiver
from aiortc.jitterbuffer import JitterBuffer
from aiortc.rtp import is_rtcp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e", "rtc_peers"))
from peer_files import Folder  # noqa: E402

files = Folder(sys.argv[1])
seen = set()
counts = {"dropped": 0, "packets": 0, "decoded": 0}

original_recv = aioice.Connection.recv


async def lossy_recv(self):
    while True:
        data = await original_recv(self)
        if len(data) < 12 or not 127 < data[0] < 192 or is_rtcp(data):
            return data
        counts["packets"] += 1
        sequence = int.from_bytes(data[2:4], "big")
        if sequence % 10 != 0 or sequence in seen:
            return data
        seen.add(sequence)
        counts["dropped"] += 1


aioice.Connection.recv = lossy_recv


class RoomyJitterBuffer(JitterBuffer):
    """aiortc's video jitter buffer of 128 packets is a third of a second of
    this stream: on a loaded machine this receiver reads that far past a
    dropped packet before its resent copy comes, and drops the frame. A
    receiver's buffer of a few seconds, as browsers keep, waits for it."""

    def __init__(self, capacity, prefetch=0, is_video=False):
        super().__init__(capacity * 8 if is_video else capacity, prefetch, is_video)


rtcrtpreceiver.JitterBuffer = RoomyJitterBuffer


class Counting(MediaStreamTrack):
    """The received track, counted on its way to the recorder."""
    kind = "video"

    def __init__(self, source):
        super().__init__()
        self.source = source

    async def recv(self):
        frame = await self.source.recv()
        counts["decoded"] += 1
        return frame


async def main():
    pc = RTCPeerConnection()
    recorder = MediaRecorder(os.path.join(files.path, "received.mp4"))
    receivers = []

    @pc.on("track")
    def on_track(track):
        recorder.addTrack(Counting(track))

    offer = await files.wait("offer.json", 30)
    await pc.setRemoteDescription(RTCSessionDescription(sdp=offer["sdp"], type="offer"))
    receivers.extend(t.receiver for t in pc.getTransceivers())
    await recorder.start()
    await pc.setLocalDescription(await pc.createAnswer())
    files.write("answer.json", {"sdp": pc.localDescription.sdp})

    done = await files.wait("done.json", 60)
    # Decoding lags the sender under load: the wait ends once every frame
    # came, or when none has come for 10 s (the rest are lost).
    decoded, quiet_until = counts["decoded"], time.time() + 10
    while counts["decoded"] < done["frames"] and time.time() < quiet_until:
        await asyncio.sleep(0.05)
        if counts["decoded"] != decoded:
            decoded, quiet_until = counts["decoded"], time.time() + 10
    stats = {}
    for receiver in receivers:
        for report in (await receiver.getStats()).values():
            if report.type == "remote-outbound-rtp":
                stats = {"packetsSent": report.packetsSent, "bytesSent": report.bytesSent}
    await recorder.stop()
    files.write("result.json", dict(counts, remoteOutbound=stats, state=pc.connectionState))
    await pc.close()


try:
    asyncio.run(main())
except MediaStreamError:
    pass
