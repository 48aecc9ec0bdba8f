#!/usr/bin/python3
"""Judges rtc_echo.js from its folder (WORK/rtc): aiortc's results, the
program's "rtc.echo" stats and the capture of lo (tshark):
  - h264: the echoed picture within 8 per channel of #2060C0, the echoed
    tone's peak at 1 kHz +- 20 Hz, stats "connected" with aiortc's own
    fingerprint;
  - vp8: the picture, and "connected";
  - badfp: stats "failed", no RTP came back to aiortc;
  - the wire: DTLS handshakes, plenty of SRTP, and no datagram that carries
    a payload aiortc sent or received in the clear.
  judge.py FOLDER
"""
import json
import os
import subprocess
import sys

folder = sys.argv[1]
failures = []
COLOUR = (0x20, 0x60, 0xC0)


def load(name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


results = {}
for n in range(1, load("finished.json")["rounds"] + 1):
    result = load("result-%d.json" % n)
    stats = load("stats-%d.json" % n)
    results[result["name"]] = (result, stats)
    print(result["name"], json.dumps(result), json.dumps(stats))

relayed = "relay" in results
for name in ("h264", "vp8") + (("relay",) if relayed else ()):
    result, stats = results[name]
    check(result["frames"] >= 30, "%s: aiortc decoded %d echoed pictures" % (name, result["frames"]))
    rgb = result["rgb"] or [0, 0, 0]
    check(all(abs(rgb[i] - COLOUR[i]) <= 8 for i in range(3)),
          "%s: the echoed picture %s is #2060C0 within 8" % (name, [round(v, 1) for v in rgb]))
    check(stats["state"] == "connected", "%s: stats say %s" % (name, stats["state"]))
    check(stats["peerFingerprint"].upper() == result["fingerprint"].upper(),
          "%s: the program saw aiortc's certificate %s" % (name, result["fingerprint"]))
    check(stats["rtpIn"] > 0 and stats["rtpOut"] > 0, "%s: rtpIn %d, rtpOut %d" % (name, stats["rtpIn"], stats["rtpOut"]))

for name in ("h264",) + (("relay",) if relayed else ()):
    result, stats = results[name]
    peak = result.get("peakHz", 0)
    check(abs(peak - 1000) <= 20, "%s: the echoed tone peaks at %.1f Hz" % (name, peak))

if relayed:
    result, stats = results["relay"]
    check(result["offeredCandidateTypes"] == ["relay"], "relay: aiortc offered %s candidates" % result["offeredCandidateTypes"])
    # Both ends of the pair are relayed addresses: libnice may name the
    # peer's "prflx" (it learnt it from a check), but it is aiortc's relay.
    check(stats.get("localCandidate") == "relay" and stats.get("remoteAddress") in result["offeredAddresses"],
          "relay: the program's pair runs from its relay to %s (aiortc's relays: %s)"
          % (stats.get("remoteAddress"), result["offeredAddresses"]))
    check(result.get("pair") == ["relay", "relay"], "relay: aiortc's pair is %s" % result.get("pair"))
    result, stats = results["deadrelay"]
    check(stats["state"] == "failed", "deadrelay: stats say %s" % stats["state"])
    check(result["rtpReceived"] == 0, "deadrelay: aiortc received %d RTP packets" % result["rtpReceived"])
else:
    print("SKIP the relay rounds: coturn is not installed")

result, stats = results["badfp"]
check(stats["state"] == "failed", "badfp: stats say %s" % stats["state"])
check(result["rtpReceived"] == 0, "badfp: aiortc received %d RTP packets" % result["rtpReceived"])
check(stats["rtpOut"] == 0, "badfp: the program sent %d" % stats["rtpOut"])

# The wire.
capture = os.path.join(folder, "wire.pcapng")
fields = subprocess.run(["tshark", "-r", capture, "-Y", "udp", "-T", "fields", "-e", "udp.payload",
                         "-e", "dtls.handshake.type"], capture_output=True, text=True, check=True).stdout
with open(os.path.join(folder, "clear-payloads.txt")) as f:
    clear = {line.strip() for line in f if line.strip()}
handshakes = 0
srtp = 0
in_clear = 0
for line in fields.splitlines():
    parts = line.split("\t")
    payload = bytes.fromhex(parts[0].replace(":", "")) if parts[0] else b""
    if len(parts) > 1 and parts[1]:
        handshakes += 1
    if len(payload) < 12 or not 128 <= payload[0] <= 191 or 192 <= payload[1] <= 223:
        continue
    srtp += 1
    cc = payload[0] & 0x0F
    at = 12 + 4 * cc
    if payload[0] & 0x10 and len(payload) >= at + 4:
        at += 4 + 4 * int.from_bytes(payload[at + 2:at + 4], "big")
    if payload[at:at + 12].hex() in clear:
        in_clear += 1
check(len(clear) > 20, "aiortc noted %d clear payloads" % len(clear))
check(handshakes >= 4, "the capture holds %d DTLS handshake records" % handshakes)
check(srtp > 200, "the capture holds %d RTP-shaped datagrams" % srtp)
check(in_clear == 0, "%d of them carry a payload in the clear" % in_clear)

if failures:
    print("rtc_echo judges: %d failed" % len(failures))
    sys.exit(1)
print("rtc_echo judges: all passed")
