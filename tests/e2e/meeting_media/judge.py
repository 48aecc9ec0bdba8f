#!/usr/bin/python3
"""Judges meeting_media.js from WORK/media:
  - what aiortc decoded of the program: connected, 640x360 at 25 to 31
    pictures a second, the centre of each saved picture within 16 of the
    colour sent (green in round 1, red in round 2); the 1 kHz tone at the
    RMS of a 0.25 sine (within 1 dB, ffmpeg's astats) before the mute,
    silence after it at the same packet rate;
  - what the program saved of aiortc: its picture red, its sound 440 Hz;
  - the statistics: the encoder named ("libvpx VP8", "libx264 H.264"),
    frames growing, no loss reported.
  judge.py FOLDER
"""
import concurrent.futures
import functools
import glob
import json
import math
import os
import struct
import subprocess
import sys

import numpy

folder = sys.argv[1]
failures = []
ROUNDS = {1: {"name": "vp8", "colour": (0x20, 0xC0, 0x40), "encoder": "libvpx VP8", "audio": True},
          2: {"name": "h264", "colour": (0xE0, 0x20, 0x20), "encoder": "libx264 H.264", "audio": False}}
RED = (0xE0, 0x20, 0x20)


def load(name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def size(path):
    """A PNG's width and height from its header; ffprobe's for anything else."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR":
        return struct.unpack("!II", head[16:24])
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height",
                            "-of", "csv=p=0", path], check=True, stdout=subprocess.PIPE, text=True).stdout
    return tuple(int(v) for v in probe.strip().split(","))


@functools.cache
def centre(path):
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    width, height = size(path)
    picture = numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3).astype(int)
    return picture[height // 4:3 * height // 4, width // 4:3 * width // 4].reshape(-1, 3).mean(axis=0)


def near(rgb, colour, within):
    return all(abs(rgb[i] - colour[i]) <= within for i in range(3))


@functools.cache
def sound(path):
    """RMS level (dB), the peak's frequency, and seconds of a WAV file."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-ac", "1", "-f", "f32le", "-ar", "48000", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    samples = numpy.frombuffer(raw, dtype=numpy.float32).astype(float)
    stats = subprocess.run(["ffmpeg", "-nostdin", "-v", "info", "-i", path, "-af", "astats=metadata=0", "-f", "null", "-"],
                           stderr=subprocess.PIPE, text=True).stderr
    rms = None
    for line in stats.splitlines():
        if "RMS level dB:" in line:
            rms = float(line.split(":")[-1])  # the overall section comes last
    block = samples[-48000:] if len(samples) >= 48000 else samples
    peak = 0.0
    if len(block) > 1000:
        spectrum = numpy.abs(numpy.fft.rfft(block * numpy.hanning(len(block))))
        peak = float(numpy.argmax(spectrum) * 48000 / len(block))
    return rms, peak, len(samples) / 48000.0


SINE_DB = 20 * math.log10(0.25 / math.sqrt(2))
# Every picture and sound is decoded first, side by side (each is an ffmpeg
# run of its own); the checks below read the answers in order.
with concurrent.futures.ThreadPoolExecutor(8) as pool:
    for n in ROUNDS:
        for path in glob.glob(os.path.join(folder, str(n), "pic-*.png")) + [os.path.join(folder, "program-%d.png" % n)]:
            pool.submit(centre, path)
        for path in glob.glob(os.path.join(folder, str(n), "sound-*.wav")) + [os.path.join(folder, "program-%d.wav" % n)]:
            if ROUNDS[n]["audio"]:
                pool.submit(sound, path)
for n, expected in ROUNDS.items():
    name = expected["name"]
    result = load("result-%d.json" % n)
    before, after = load("stats-%d-a.json" % n), load("stats-%d-b.json" % n)
    print(name, json.dumps(result), json.dumps(after))
    check(result["state"] == "connected", "%s: aiortc %s" % (name, result["state"]))
    check(result["size"] == [640, 360], "%s: aiortc decoded %s" % (name, result["size"]))
    check(25 <= result["fps"] <= 31, "%s: %.1f pictures a second" % (name, result["fps"]))
    pictures = sorted(glob.glob(os.path.join(folder, str(n), "pic-*.png")))
    check(len(pictures) >= 2, "%s: %d pictures saved" % (name, len(pictures)))
    for path in pictures:
        rgb = centre(path)
        check(near(rgb, expected["colour"], 16), "%s: %s is %s" % (name, os.path.basename(path), [round(v) for v in rgb]))
    send = after["send"]
    check(send["encoder"] == expected["encoder"], "%s: the encoder %s" % (name, send["encoder"]))
    check(send["frames"] > before["send"]["frames"] > 0, "%s: frames %d -> %d" % (name, before["send"]["frames"],
                                                                                   send["frames"]))
    check(send["loss"] == 0, "%s: loss %d %%" % (name, send["loss"]))
    check((send["width"], send["height"]) == (640, 360), "%s: sent %dx%d" % (name, send["width"], send["height"]))
    video = [v for v in after["video"] if v["frames"] > 0]
    check(len(video) == 1, "%s: one video stream received (%s)" % (name, [v["codec"] for v in after["video"]]))
    rgb = centre(os.path.join(folder, "program-%d.png" % n))
    check(near(rgb, RED, 16), "%s: the program's picture of aiortc is %s" % (name, [round(v) for v in rgb]))
    if not expected["audio"]:
        continue
    rms, peak, seconds = sound(os.path.join(folder, str(n), "sound-before.wav"))
    check(rms is not None and abs(rms - SINE_DB) <= 1.0, "%s: aiortc heard %s dB (a 0.25 sine: %.2f)" % (name, rms, SINE_DB))
    check(abs(peak - 1000) <= 20, "%s: aiortc heard %.1f Hz over %.1f s" % (name, peak, seconds))
    rms_after, _, seconds_after = sound(os.path.join(folder, str(n), "sound-after.wav"))
    check(rms_after is not None and rms_after < -60, "%s: muted, aiortc heard %s dB over %.1f s" % (name, rms_after, seconds_after))
    rate_before, rate_after = result["audioRate_before"], result["audioRate_after"]
    check(rate_before > 40 and abs(rate_after - rate_before) <= 0.2 * rate_before,
          "%s: Opus packets at %.1f/s, muted %.1f/s" % (name, rate_before, rate_after))
    check(after["send"]["audioPackets"] > before["send"]["audioPackets"], "%s: audio packets %d -> %d"
          % (name, before["send"]["audioPackets"], after["send"]["audioPackets"]))
    rms, peak, seconds = sound(os.path.join(folder, "program-%d.wav" % n))
    check(abs(peak - 440) <= 10, "%s: the program heard %.1f Hz over %.1f s" % (name, peak, seconds))
    check(len(after["audio"]) == 1 and after["audio"][0]["packets"] > 50,
          "%s: the program's audio receiver %s" % (name, after["audio"]))

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("meeting_media judged")
