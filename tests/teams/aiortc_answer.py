#!/usr/bin/python3
# aiortc as the judge of a translated remote offer: it loads the file as
# the remote description, answers it, and prints each answered section
# as "kind codec mid" (the first codec it chose).
#   aiortc_answer.py OFFER_FILE
import asyncio
import sys

from aiortc import RTCPeerConnection, RTCSessionDescription, sdp


async def main():
    with open(sys.argv[1]) as f:
        offer = f.read()
    pc = RTCPeerConnection()
    await pc.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
    answer = await pc.createAnswer()
    parsed = sdp.SessionDescription.parse(answer.sdp)
    for media in parsed.media:
        codec = media.rtp.codecs[0].name if media.rtp.codecs else "-"
        print(media.kind, codec, media.rtp.muxId if media.kind != "application" else media.rtp.muxId or "-")
    await pc.close()


asyncio.run(main())
