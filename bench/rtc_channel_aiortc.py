#!/usr/bin/python3
"""aiortc's data-channel throughput, the floor of bench_rtc's
BM_DataChannelThroughput: two aiortc connections in one process, one
reliable ordered channel, MESSAGES messages of SIZE bytes from one side to
the other, timed from the first send to the last arrival, ROUNDS times
over the same connection. Prints {"seconds": [...]} (one per round).
  rtc_channel_aiortc.py MESSAGES SIZE ROUNDS
"""
import asyncio
import json
import sys
import time

from aiortc import RTCPeerConnection

MESSAGES, SIZE, ROUNDS = (int(v) for v in sys.argv[1:4])


async def main():
    a, b = RTCPeerConnection(), RTCPeerConnection()
    channel = a.createDataChannel("bench")
    arrived = {"count": 0, "done": None}
    opened = asyncio.Event()

    @b.on("datachannel")
    def on_channel(theirs):
        @theirs.on("message")
        def on_message(message):
            arrived["count"] += 1
            if arrived["count"] == MESSAGES and arrived["done"]:
                arrived["done"].set()

    channel.on("open", opened.set)
    await a.setLocalDescription(await a.createOffer())
    await b.setRemoteDescription(a.localDescription)
    await b.setLocalDescription(await b.createAnswer())
    await a.setRemoteDescription(b.localDescription)
    await asyncio.wait_for(opened.wait(), 20)
    payload = bytes(SIZE)
    seconds = []
    for _ in range(ROUNDS):
        arrived["count"] = 0
        arrived["done"] = asyncio.Event()
        start = time.perf_counter()
        for _ in range(MESSAGES):
            channel.send(payload)
        await asyncio.wait_for(arrived["done"].wait(), 120)
        seconds.append(time.perf_counter() - start)
    print(json.dumps({"seconds": seconds}))
    await a.close()
    await b.close()


asyncio.run(main())
