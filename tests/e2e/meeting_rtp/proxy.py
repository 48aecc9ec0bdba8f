#!/usr/bin/python3
"""The senders and the lossy path of meeting_rtp.js: FFmpeg's RTP muxer
sends testsrc2 streams (VP8, H.264 in packetization mode 1, VP9) through
this proxy to the program's port. The proxy drops, holds back (reorders)
and duplicates RTP packets by a fixed seed for the first 1.8 s of each
stream's time (then it stays clean, so the pictures must recover), passes the
program's RTCP back, and writes both directions of the program's side to a
capture, timed by the kernel's receive stamps. It only moves bytes.
  proxy.py WORK PROGRAM_PORT all|vp8
Waits for WORK/rtp/go, then writes WORK/rtp/proxy.json (per stream: SSRC, payload type,
the numbers it dropped, held back and duplicated), WORK/rtp/wire.pcap and
last WORK/rtp/done.
"""
import json
import os
import random
import select
import socket
import struct
import subprocess
import sys
import time

SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)

work, program_port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
folder = os.path.join(work, "rtp")
SOURCE = ["-f", "lavfi", "-i", "testsrc2=s=320x180:r=15", "-t", "3"]
STREAMS = [
    {"name": "vp8", "ssrc": 0x11110001, "pt": 96,
     "codec": ["-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "300k", "-g", "10"]},
    {"name": "h264", "ssrc": 0x22220002, "pt": 102,
     "codec": ["-c:v", "libx264", "-profile:v", "baseline", "-preset", "veryfast", "-tune", "zerolatency",
               "-b:v", "300k", "-g", "10", "-bf", "0"]},
    {"name": "vp9", "ssrc": 0x33330003, "pt": 98,
     "codec": ["-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "300k", "-g", "10",
               "-strict", "experimental"]},
]
if mode == "vp8":
    STREAMS = STREAMS[:1]
DROP, HOLD, DUPLICATE = 0.05, 0.03, 0.02
LOSSY_SECONDS = 1.8


class Capture:
    """Raw IPv4 datagrams on 127.0.0.1 (link type 101)."""

    def __init__(self, path):
        self.file = open(path, "wb")
        self.file.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 101))

    def write(self, source_port, destination_port, payload, stamp=None):
        udp = struct.pack("!HHHH", source_port, destination_port, 8 + len(payload), 0) + payload
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, 17, 0,
                             socket.inet_aton("127.0.0.1"), socket.inet_aton("127.0.0.1"))
        now = stamp if stamp is not None else time.time()
        packet = header + udp
        self.file.write(struct.pack("<IIII", int(now), int((now % 1) * 1e6), len(packet), len(packet)) + packet)

    def close(self):
        self.file.close()


def wait_for_go():
    for _ in range(600):
        if os.path.exists(os.path.join(folder, "go")):
            return
        time.sleep(0.1)
    sys.exit("the program never said go")


def main():
    wait_for_go()
    capture = Capture(os.path.join(folder, "wire.pcap"))
    senders = []
    for stream in STREAMS:
        down = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        down.bind(("127.0.0.1", 0))
        up = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        up.bind(("127.0.0.1", 0))
        up.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        port = down.getsockname()[1]
        command = ["ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-re"] + SOURCE + stream["codec"] + [
            "-an", "-ssrc", str(stream["ssrc"]), "-payload_type", str(stream["pt"]),
            "-f", "rtp", "rtp://127.0.0.1:%d?rtcpport=%d&pkt_size=1200" % (port, port)]
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL)
        stream.update({"down": down, "up": up, "process": process, "peer": None, "held": None,
                       "dropped": [], "heldBack": [], "duplicated": [], "forwarded": 0,
                       "upPort": up.getsockname()[1], "first": None,
                       # One draw per packet from the stream's own sequence: the same
                       # packets are lost whatever order the streams interleave in.
                       "random": random.Random(20260501 + stream["ssrc"])})
        senders.append(stream)

    def forward(stream, payload):
        stream["up"].sendto(payload, ("127.0.0.1", program_port))
        capture.write(stream["upPort"], program_port, payload)
        stream["forwarded"] += 1

    def received_with_stamp(sock):
        """A datagram and the kernel's time of its arrival."""
        payload, ancillary, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(16))
        for level, kind, value in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                seconds, nanoseconds = struct.unpack("qq", value[:16])
                return payload, seconds + nanoseconds / 1e9
        return payload, time.time()

    ended_at = None
    while True:
        if ended_at is None and all(s["process"].poll() is not None for s in senders):
            ended_at = time.time()
        if ended_at is not None and time.time() - ended_at > 0.5:
            break
        sockets = [s["down"] for s in senders] + [s["up"] for s in senders]
        readable, _, _ = select.select(sockets, [], [], 0.05)
        for stream in senders:
            if stream["up"] in readable:
                payload, stamp = received_with_stamp(stream["up"])
                capture.write(program_port, stream["upPort"], payload, stamp)
                if stream["peer"]:
                    stream["down"].sendto(payload, stream["peer"])
            if stream["down"] not in readable:
                continue
            payload, stream["peer"] = stream["down"].recvfrom(65536)
            if len(payload) < 12 or 192 <= payload[1] <= 223:
                forward(stream, payload)  # the sender's RTCP passes untouched
                continue
            sequence, timestamp = struct.unpack("!HI", payload[2:8])
            if stream["first"] is None:
                stream["first"] = timestamp
            lossy = (timestamp - stream["first"]) % (1 << 32) < LOSSY_SECONDS * 90000
            roll = stream["random"].random() if lossy else 1.0
            if roll < DROP:
                stream["dropped"].append(sequence)
                continue
            if roll < DROP + HOLD and stream["held"] is None:
                stream["held"] = payload
                stream["heldBack"].append(sequence)
                continue
            forward(stream, payload)
            if roll < DROP + HOLD + DUPLICATE:
                stream["duplicated"].append(sequence)
                forward(stream, payload)
            if stream["held"] is not None:
                forward(stream, stream["held"])
                stream["held"] = None
    capture.close()
    report = [{k: s[k] for k in ("name", "ssrc", "pt", "dropped", "heldBack", "duplicated", "forwarded", "upPort")}
              for s in senders]
    for s in senders:
        report_entry = next(r for r in report if r["ssrc"] == s["ssrc"])
        report_entry["exit"] = s["process"].returncode
    with open(os.path.join(folder, "proxy.json"), "w") as f:
        json.dump({"programPort": program_port, "streams": report}, f)
    with open(os.path.join(folder, "done"), "w") as f:
        f.write("1")


main()
