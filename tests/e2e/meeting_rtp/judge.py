#!/usr/bin/python3
"""Judges meeting_rtp.js (mode "all") and meeting_rtp_no_rr.js ("no_rr")
from WORK/rtp:
  - each stream's statistics: its codec named, pictures decoded and shown
    and still growing at the end; damage and key-frame requests under loss;
  - each saved picture (PNG, decoded by ffmpeg) against testsrc2 rendered
    by ffmpeg: the best matching frame is one of the last group of the
    stream (after the loss ended: it recovered), and four points of the
    colour bars (3x3 patches) are within 24 of it;
  - the program's RTCP on the proxy's capture (tshark): receiver reports
    about once a second from sender SSRC 1 about each stream, NACKs that
    name only numbers the proxy dropped or held back, PLIs at least 300 ms
    apart; with KVN_RTC_NO_RR no receiver report while NACKs go on.
  judge.py FOLDER all|no_rr
"""
import json
import os
import subprocess
import sys

import numpy

folder, mode = sys.argv[1], sys.argv[2]
failures = []
CODECS = {96: "vp8", 102: "h264", 98: "vp9"}
LAST_GROUP = 40  # the last key frame of the 45 (one every 10)
BAR_POINTS = [(25, 120), (80, 120), (185, 120), (295, 120)]  # red, green, blue, cyan bars


def load(name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def rgb_frames(arguments, width=320, height=180):
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error"] + arguments + ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(-1, height, width, 3).astype(int)


proxy = load("proxy.json")
port = proxy["programPort"]
final = {v["ssrc"]: v for v in load("stats-2.json")["video"]}
for stream in proxy["streams"]:
    check(stream["exit"] == 0, "%s: ffmpeg sent %d packets and ended well" % (stream["name"], stream["forwarded"]))
    check(stream["ssrc"] in final, "%s: a receiver for SSRC %d" % (stream["name"], stream["ssrc"]))

if mode == "all":
    first = {v["ssrc"]: v for v in load("stats-1.json")["video"]}
    reference = rgb_frames(["-f", "lavfi", "-i", "testsrc2=s=320x180:r=15", "-frames:v", "60"])
    for stream in proxy["streams"]:
        name, ssrc = stream["name"], stream["ssrc"]
        v, early = final.get(ssrc, {}), first.get(ssrc, {})
        print(name, json.dumps(v))
        check(v.get("codec") == CODECS[stream["pt"]], "%s: codec %s" % (name, v.get("codec")))
        check(v.get("frames", 0) > early.get("frames", 0) > 0 and v.get("shown", 0) > early.get("shown", 0) > 0,
              "%s: frames %s -> %s, shown %s -> %s" % (name, early.get("frames"), v.get("frames"),
                                                         early.get("shown"), v.get("shown")))
        check((v.get("width"), v.get("height")) == (320, 180), "%s: %sx%s" % (name, v.get("width"), v.get("height")))
        picture = rgb_frames(["-i", os.path.join(folder, "png-%d.png" % ssrc)])[0]
        differences = [numpy.abs(frame - picture).mean() for frame in reference]
        best = int(numpy.argmin(differences))
        check(differences[best] < 10 and best >= LAST_GROUP, "%s: the picture is testsrc2 frame %d (mean difference %.1f)"
              % (name, best, differences[best]))
        # A 3x3 patch's mean colour: a lossy codec moves single pixels by more
        # than a wrong colour matrix or swapped planes would move the patch.
        patch = lambda image, x, y: image[y - 1:y + 2, x - 1:x + 2].reshape(-1, 3).mean(axis=0)
        worst = max(int(numpy.abs(patch(reference[best], x, y) - patch(picture, x, y)).max()) for x, y in BAR_POINTS)
        check(worst <= 24, "%s: the bars within %d of the pattern" % (name, worst))
    check(sum(v["damaged"] for v in final.values()) > 0, "damaged pictures under loss: %d"
          % sum(v["damaged"] for v in final.values()))
    check(sum(v["plis"] for v in final.values()) > 0, "key frames asked for: %d" % sum(v["plis"] for v in final.values()))

# The program's RTCP: what it sent to each of the proxy's upstream ports.
fields = ["frame.time_relative", "udp.dstport", "rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.identifier",
          "rtcp.mediassrc", "rtcp.rtpfb.nack_pid", "rtcp.psfb.fmt"]
lines = subprocess.run(["tshark", "-r", os.path.join(folder, "wire.pcap"), "-d", "udp.port==%d,rtcp" % port,
                        "-Y", "udp.srcport==%d && rtcp" % port, "-T", "fields", "-E", "separator=|"]
                       + sum([["-e", f] for f in fields], []), check=True, stdout=subprocess.PIPE,
                       text=True).stdout.splitlines()
by_port = {s["upPort"]: s for s in proxy["streams"]}
seen = {s["ssrc"]: {"rr": [], "nacked": set(), "pli": []} for s in proxy["streams"]}
for line in lines:
    time, dst, types, senders, sources, medias, nacked, fmts = line.split("|")
    stream = by_port.get(int(dst))
    if not stream:
        continue
    record = seen[stream["ssrc"]]
    types = types.split(",")
    if "201" in types:
        record["rr"].append(float(time))
        check(senders.split(",")[0] == "0x00000001" and int(sources.split(",")[0], 16) == stream["ssrc"],
              "%s: a receiver report from SSRC 1 about %s" % (stream["name"], sources))
    if "205" in types:
        record["nacked"].update(int(n) for n in nacked.split(",") if n)
    if "206" in types and "1" in fmts.split(","):
        record["pli"].append(float(time))

for stream in proxy["streams"]:
    name, record = stream["name"], seen[stream["ssrc"]]
    lost = set(stream["dropped"]) | set(stream["heldBack"])
    check(len(record["nacked"]) > 0, "%s: NACKs for %d numbers" % (name, len(record["nacked"])))
    check(record["nacked"] <= lost, "%s: NACKs name only dropped or held-back numbers (others: %s)"
          % (name, sorted(record["nacked"] - lost)[:10]))
    check(len(record["nacked"] & set(stream["dropped"])) > 0, "%s: dropped numbers asked for" % name)
    gaps = [b - a for a, b in zip(record["pli"], record["pli"][1:])]
    check(all(g >= 0.295 for g in gaps), "%s: %d PLIs, the closest %.3f s apart"
          % (name, len(record["pli"]), min(gaps) if gaps else 0))
    if mode == "no_rr":
        check(not record["rr"], "%s: no receiver report with KVN_RTC_NO_RR (%d)" % (name, len(record["rr"])))
    else:
        rr = record["rr"]
        spacing = [b - a for a, b in zip(rr, rr[1:])]
        # At least a second apart by the program's rule; a busy machine may
        # hold one back, so the bound above is on the average.
        check(len(rr) >= 2 and all(g >= 0.9 for g in spacing) and sum(spacing) / len(spacing) <= 1.3,
              "%s: %d receiver reports, spaced %s s" % (name, len(rr), [round(g, 2) for g in spacing]))

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("meeting_rtp judged")
