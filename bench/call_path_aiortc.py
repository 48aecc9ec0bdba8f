#!/usr/bin/python3
"""aiortc's side of bench_call_path's BM_CallPath720p30: what an aiortc end
does with a guest call's video at 720p30 both ways, without the network
(the program's side has none either). Each access unit of the H.264 file
(Annex B, one access unit delimiter before each) goes through aiortc's
H264Decoder, and each decoded picture through its H264Encoder (libx264
through PyAV, at the call's 1200 kbit/s, into RTP payloads), at 30 a
second. Prints {"cpu": seconds, "media": seconds, "decoded": n,
"encoded": n}: the process's CPU time over the media after its first
second (the codecs' opening left out).
  call_path_aiortc.py FILE SECONDS
"""
import json
import sys
import time

from aiortc.codecs.h264 import H264Decoder, H264Encoder
from aiortc.jitterbuffer import JitterFrame

PATH, SECONDS = sys.argv[1], int(sys.argv[2])
FPS = 30
DELIMITER = b"\x00\x00\x00\x01\x09"


def access_units(data):
    starts = []
    at = data.find(DELIMITER)
    while at >= 0:
        starts.append(at)
        at = data.find(DELIMITER, at + 1)
    starts.append(len(data))
    return [data[a:b] for a, b in zip(starts, starts[1:])]


def main():
    with open(PATH, "rb") as f:
        units = access_units(f.read())
    decoder, encoder = H264Decoder(), H264Encoder()
    encoder.target_bitrate = 1200000
    decoded = encoded = 0
    start_cpu = None
    due = time.monotonic()
    for n, unit in enumerate(units[:SECONDS * FPS]):
        if n == FPS:
            start_cpu = time.process_time()
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        due += 1.0 / FPS
        for picture in decoder.decode(JitterFrame(data=unit, timestamp=n * 3000)):
            decoded += 1
            payloads, _ = encoder.encode(picture)
            encoded += 1 if payloads else 0
    cpu = time.process_time() - (start_cpu if start_cpu is not None else 0)
    print(json.dumps({"cpu": cpu, "media": max(len(units[:SECONDS * FPS]) - FPS, 0) / FPS,
                      "decoded": decoded, "encoded": encoded}))


main()
