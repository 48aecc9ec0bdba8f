#!/usr/bin/python3
"""The aiortc peer of rtc_channels.js: data channels offered to the
program's "rtc.echo" hook and what comes back judged against what went,
through files in WORK/rtc/:
  offer.json   {"sdp"}      written here
  answer.json  {"sdp"}      written by the program
  result.json  the verdict  written here
  stats.json   the hook's stats (the program); then the connection closes
aiortc 1.4 offers the older "DTLS/SCTP 5000" data section with a=sctpmap.
Its SCTP reassembles messages of any size, but it announces 65536: the
offer says 262144, what it really takes, so that the 100,000 bytes can
come back.
Channels: "kavr" (reliable, ordered) carries "Grüße 1", 100,000 random
bytes, then one message a byte over the program's limit (which the program
must drop) and "after"; "second" (protocol "p", reliable) 1,000 small texts
that must come back equal and in order, then it is closed from here and
must reach "closed" (the program resets its stream back); "lossy"
(unordered, no retransmissions) 200 texts of which whatever comes back
must be whole and distinct (it may lose by design); "fixed" (negotiated,
stream 100) one text.
  aiortc_channels.py WORK
"""
import asyncio
import json
import os
import random
import sys
import time

from aiortc import RTCPeerConnection, RTCSessionDescription
import aiortc.rtcsctptransport as sctp_module

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rtc_peers"))
from peer_files import Folder  # noqa: E402

WORK = sys.argv[1]
FOLDER = os.path.join(WORK, "rtc")
LIMIT = 262144  # the program's a=max-message-size

sctp_module.RTCSctpTransport.getCapabilities = lambda self: sctp_module.RTCSctpCapabilities(maxMessageSize=LIMIT)


files = Folder(FOLDER)
wait_file = files.wait
write = files.write


async def until(condition, seconds, what, problems):
    deadline = time.time() + seconds
    while not condition():
        if time.time() > deadline:
            problems.append("timed out waiting for " + what)
            return False
        await asyncio.sleep(0.02)
    return True


async def main():
    pc = RTCPeerConnection()
    channels = {
        "kavr": pc.createDataChannel("kavr"),
        "second": pc.createDataChannel("second", protocol="p"),
        "lossy": pc.createDataChannel("lossy", ordered=False, maxRetransmits=0),
        "fixed": pc.createDataChannel("fixed", negotiated=True, id=100),
    }
    heard = {name: [] for name in channels}
    opened = set()
    for name, channel in channels.items():
        channel.on("message", lambda message, name=name: heard[name].append(message))
        channel.on("open", lambda name=name: opened.add(name))
    await pc.setLocalDescription(await pc.createOffer())
    write("offer.json", {"sdp": pc.localDescription.sdp})
    answer = await wait_file("answer.json", 30)
    await pc.setRemoteDescription(RTCSessionDescription(sdp=answer["sdp"], type="answer"))

    problems = []
    result = {"answerSctp": [line for line in answer["sdp"].splitlines()
                             if line.startswith(("m=application", "a=sctp", "a=max-message-size"))]}
    if await until(lambda: len(opened) == len(channels), 20, "every channel to open", problems):
        blob = random.Random(7).randbytes(100000)
        kavr, second, lossy, fixed = (channels[n] for n in ("kavr", "second", "lossy", "fixed"))
        kavr.send("Grüße 1")
        kavr.send(blob)
        texts = ["text %d" % i for i in range(1000)]
        for text in texts:
            second.send(text)
        lossy_sent = ["lossy %d" % i for i in range(200)]
        for text in lossy_sent:
            lossy.send(text)
        fixed.send("negotiated")
        await until(lambda: len(heard["kavr"]) >= 2 and len(heard["second"]) >= 1000 and heard["fixed"],
                    20, "the reliable echoes", problems)
        # One byte over the program's limit: dropped there, and the channel goes on.
        kavr.send(bytes(LIMIT + 1))
        kavr.send("after")
        await until(lambda: len(heard["kavr"]) >= 3, 20, "the echo after the oversized message", problems)

        result["kavr"] = [m if isinstance(m, str) else "<%d bytes>" % len(m) for m in heard["kavr"]]
        result["kavrEqual"] = heard["kavr"] == ["Grüße 1", blob, "after"]
        result["secondInOrder"] = heard["second"] == texts
        result["secondCount"] = len(heard["second"])
        result["fixed"] = heard["fixed"]
        lossy_heard = heard["lossy"]
        result["lossyCount"] = len(lossy_heard)
        result["lossyWholeAndDistinct"] = len(set(lossy_heard)) == len(lossy_heard) and set(lossy_heard) <= set(lossy_sent)

        # Closing from here: the program resets its stream back.
        second.close()
        await until(lambda: second.readyState == "closed", 10, "\"second\" to close", problems)
        result["secondState"] = second.readyState
        result["kavrState"] = kavr.readyState
    # The offerer controls ICE; a peer that claimed the role would have
    # turned aiortc's stream parity round.
    result["iceRole"] = pc.sctp.transport.transport.role
    result["problems"] = problems
    result["connection"] = pc.connectionState
    write("result.json", result)
    await wait_file("stats.json", 30)
    await pc.close()


asyncio.run(main())
