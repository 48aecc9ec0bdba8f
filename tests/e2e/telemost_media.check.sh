#!/bin/bash
# After telemost_media.js: the publisher's offer and what aiortc received.
set -eu
/usr/bin/python3 - "$WORK" <<'PY'
import json, sys
work = sys.argv[1]
fails = []
def expect(ok, what):
    if not ok:
        fails.append(what)
ws = [json.loads(l) for l in open(work + "/telemost-ws.jsonl") if l.strip()]
ins = [json.loads(e["in"]) for e in ws if "in" in e]
offers = [m["publisherSdpOffer"] for m in ins if "publisherSdpOffer" in m]
expect(len(offers) == 1 and offers[0]["pcSeq"] == 1, "one publisher offer with pcSeq 1")
if offers:
    sdp = offers[0]["sdp"]
    expect("a=mid:0" in sdp and "a=mid:1" in sdp and "opus/48000/2" in sdp and "VP8/90000" in sdp
           and "a=rtpmap:111 " in sdp and "a=rtpmap:96 " in sdp and "cname:kavren" in sdp, "the offer's sections")
    expect("stereo=1;sprop-stereo=1" in sdp, "stereo Opus")
pub = [m["webrtcIceCandidate"] for m in ins if "webrtcIceCandidate" in m and m["webrtcIceCandidate"]["target"] == "PUBLISHER"]
expect(pub and all(c["pcSeq"] == 1 for c in pub), "publisher candidates carry pcSeq 1")
described = [m["updatePublisherTrackDescription"]["publisherTrackDescriptions"] for m in ins
             if "updatePublisherTrackDescription" in m]
expect(described and described[0] == [
    {"codecs": {}, "description": "", "groupId": 1, "kind": "AUDIO", "label": "Kavren", "mid": "0", "priority": 0,
     "transceiverMid": "0"},
    {"codecs": {}, "description": "", "groupId": 1, "kind": "VIDEO", "label": "Kavren", "mid": "1", "priority": 0,
     "transceiverMid": "1"}], "the track descriptions: %s" % described[:1])
media = json.load(open(work + "/telemost-media.json"))
expect(media.get("frames", 0) > 0, "aiortc decoded the program's pictures: %s" % media)
if fails:
    print("\n".join(fails))
    sys.exit(1)
print("telemost_media: the fake media server saw what it should")
PY
