#!/usr/bin/python3
"""Seeds for the RTP fuzz targets from captured packets.

  seeds_from_capture.py pcap WIRE.pcap PT=CODEC... [--out tests/fuzz/corpus]
      the capture e2e.meeting_rtp writes (build/tests/e2e/meeting_rtp/rtp/
      wire.pcap: FFmpeg's RTP muxer through the lossy proxy, and the
      program's RTCP back), e.g. 96=vp8 102=h264 98=vp9
  seeds_from_capture.py opus [--out tests/fuzz/corpus]
      FFmpeg's RTP muxer sending Opus (a sine) to a socket of this script

Writes runs of packets in the targets' form (rtp_runs.h: two length bytes,
one byte of arrival step in milliseconds, the packet): per codec into
<codec>_depacketizer/, every stream into reorder_buffer/, RTP and RTCP
mixed into receive_feedback/ (RTCP on odd steps), single packets into
rtp_header/ and single compounds into rtcp/.
"""
import argparse
import os
import socket
import struct
import subprocess
import time

RUN = 24  # packets a seed


def read_pcap(path):
    """(seconds, UDP payload) of each raw IPv4 datagram (link type 101)."""
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _, _, _, _, link = struct.unpack("<IHHiIII", data[:24])
    if magic != 0xA1B2C3D4 or link != 101:
        raise SystemExit("not a raw-IPv4 pcap: %s" % path)
    at = 24
    while at + 16 <= len(data):
        seconds, micros, length, _ = struct.unpack("<IIII", data[at:at + 16])
        at += 16
        frame = data[at:at + length]
        at += length
        if len(frame) < 28 or frame[9] != 17:
            continue
        header = (frame[0] & 0x0F) * 4
        yield seconds + micros / 1e6, frame[header + 8:]


def is_rtcp(packet):
    return len(packet) >= 2 and packet[0] >> 6 == 2 and 192 <= packet[1] <= 223


def record(packet, step_ms):
    return struct.pack(">HB", len(packet), min(max(int(step_ms), 0), 254)) + packet


def write_runs(folder, name, timed, control=None):
    """Runs of RUN packets (time, packet) as seeds named name-<n>."""
    os.makedirs(folder, exist_ok=True)
    for n in range(0, len(timed), RUN):
        run = timed[n:n + RUN]
        out = b""
        last = run[0][0]
        for when, packet in run:
            step = (when - last) * 1000
            if control is not None:  # RTCP on odd steps, RTP on even ones
                step = int(step) | 1 if control(packet) else int(step) & ~1
            out += record(packet, step)
            last = when
        with open(os.path.join(folder, "%s-%d" % (name, n // RUN)), "wb") as f:
            f.write(out)


def write_seeds(out, timed, codecs):
    rtp = [(t, p) for t, p in timed if len(p) >= 12 and p[0] >> 6 == 2 and not is_rtcp(p)]
    rtcp = [p for _, p in timed if is_rtcp(p)]
    for pt, codec in codecs.items():
        stream = [(t, p) for t, p in rtp if p[1] & 0x7F == pt]
        if not stream:
            continue
        target = "opus_depacketizer" if codec == "opus" else codec + "_depacketizer"
        write_runs(os.path.join(out, target), "capture", stream[:RUN * 3])
        write_runs(os.path.join(out, "reorder_buffer"), codec, stream[:RUN])
        single = os.path.join(out, "rtp_header")
        os.makedirs(single, exist_ok=True)
        for i, (_, packet) in enumerate(stream[:3]):
            with open(os.path.join(single, "%s-%d" % (codec, i)), "wb") as f:
                f.write(packet)
    if rtcp:
        folder = os.path.join(out, "rtcp")
        os.makedirs(folder, exist_ok=True)
        for i, packet in enumerate(rtcp[:6]):
            with open(os.path.join(folder, "capture-%d" % i), "wb") as f:
                f.write(packet)
        write_runs(os.path.join(out, "receive_feedback"), "capture", timed[:RUN * 2], control=is_rtcp)


def capture_opus(seconds=1.5):
    """(time, packet) of FFmpeg's Opus RTP, received on a socket here."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(3)
    port = sock.getsockname()[1]
    sender = subprocess.Popen(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-re", "-f", "lavfi", "-i",
         "sine=frequency=1000:sample_rate=48000", "-t", str(seconds), "-c:a", "libopus", "-b:a", "64k",
         "-payload_type", "111", "-f", "rtp", "rtp://127.0.0.1:%d" % port])
    timed = []
    try:
        while True:
            packet, _ = sock.recvfrom(65536)
            timed.append((time.monotonic(), packet))
    except socket.timeout:
        pass
    sender.wait()
    return timed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source", choices=["pcap", "opus"])
    parser.add_argument("rest", nargs="*")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus"))
    args = parser.parse_args()
    if args.source == "pcap":
        if not args.rest:
            raise SystemExit("pcap WIRE.pcap PT=CODEC...")
        codecs = {int(pt): codec for pt, codec in (pair.split("=") for pair in args.rest[1:])}
        write_seeds(args.out, list(read_pcap(args.rest[0])), codecs)
    else:
        write_seeds(args.out, capture_opus(), {111: "opus"})


if __name__ == "__main__":
    main()
