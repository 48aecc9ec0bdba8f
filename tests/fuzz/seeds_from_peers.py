#!/usr/bin/python3
"""Seeds for the fuzz targets of what calls' and meetings' transports,
sessions and test hooks read, from the test peers and captures.

  seeds_from_peers.py [--out tests/fuzz/corpus]

The peers' own words: the fake Jitsi bridge's session-initiate (an aiortc
offer made into Jingle by tests/e2e/meet/bridge.py), the fake Telemost
media server's messages (tests/e2e/meet/telemost_fake.py, its subscriber
offer made by aiortc), what the e2e scripts ask the test hooks, DCEP as
aiortc opens a channel, and the captured RTP and RTCP of e2e.meeting_rtp
(the seeds of receive_feedback/, seeds_from_capture.py) for the datagram
targets, with the ClientHello of OpenSSL's DTLS client. Each target's
inputs in the form its fuzz target reads.
"""
import argparse
import asyncio
import glob
import json
import os
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e", "meet"))


def stanza(element, parent_ns=""):
    """An element as an XMPP stream writes it: each namespace an xmlns
    attribute where it changes, no prefixes."""
    from xml.sax.saxutils import escape, quoteattr
    ns, name = element.tag[1:].split("}", 1) if element.tag.startswith("{") else (parent_ns, element.tag)
    attributes = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in element.attrib.items())
    if ns != parent_ns:
        attributes = " xmlns=%s" % quoteattr(ns) + attributes
    inner = escape(element.text or "") + "".join(stanza(child, ns) for child in element)
    return "<%s%s>%s</%s>" % (name, attributes, inner, name) if inner else "<%s%s/>" % (name, attributes)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def runs(corpus):
    """The captured runs of packets (rtp_runs.h form) as (step, packet) lists."""
    out = []
    for path in sorted(glob.glob(os.path.join(corpus, "receive_feedback", "*"))):
        data = open(path, "rb").read()
        at, run = 0, []
        while at + 3 <= len(data):
            length, step = struct.unpack(">HB", data[at:at + 3])
            at += 3
            if length > len(data) - at:
                break
            run.append((step, data[at:at + length]))
            at += length
        out.append(run)
    return out


def as_run(records):
    return b"".join(struct.pack(">HB", len(p), s) + p for s, p in records)


async def aiortc_offers():
    """The fake bridge's session-initiate and an aiortc offer as the fake
    Telemost server sends its subscribers'."""
    import bridge
    from aiortc import RTCPeerConnection
    with tempfile.TemporaryDirectory() as folder:
        fake = bridge.Bridge(lambda entry: None, folder)
        jingle = await fake.offer("s1")
        iq = ET.Element("{jabber:client}iq", {"type": "set", "from": "room@conference.meet.test/focus", "id": "j1"})
        iq.append(jingle)
        initiate = stanza(iq)
        for entry in fake.pcs.values():
            await entry["pc"].close()
    pc = RTCPeerConnection()
    pc.addTransceiver("video", direction="sendonly")
    pc.addTransceiver("audio", direction="sendonly")
    await pc.setLocalDescription(await pc.createOffer())
    subscriber = pc.localDescription.sdp
    await pc.close()
    return initiate, subscriber


def jitsi(out, initiate):
    for target in ("jitsi_sources", "jitsi_offer"):
        write(os.path.join(out, target), "bridge_initiate.xml", initiate)
    # A source-add as the focus sends one when a participant joins, in
    # elements with an ssrc-info and an FID group.
    add = ("<iq type='set' from='room@conference.meet.test/focus'><jingle xmlns='urn:xmpp:jingle:1' "
           "action='source-add' sid='s1'><content name='video'><description xmlns='urn:xmpp:jingle:apps:rtp:1' "
           "media='video'><source ssrc='3001' name='carol-v0'><ssrc-info owner='room@conference.meet.test/carol'/>"
           "</source><source ssrc='3002' name='carol-v0'/><source ssrc='3003' name='carol-v1' videoType='desktop'/>"
           "<ssrc-group semantics='FID'><source ssrc='3001'/><source ssrc='3002'/></ssrc-group></description>"
           "</content><content name='audio'><description xmlns='urn:xmpp:jingle:apps:rtp:1' media='audio'>"
           "<source ssrc='3004' name='carol-a0'/></description></content></jingle></iq>")
    write(os.path.join(out, "jitsi_sources"), "source_add.xml", add)


def telemost(out, subscriber):
    """The fake media server's messages, and the WebSocket frames carrying them."""
    hello = {"rtcConfiguration": {"iceServers": [
        {"urls": ["stun:10.99.0.4:3478"]},
        {"urls": "turn:10.99.0.4:3478", "username": "kavren", "credential": "turn-secret"},
        {"urls": [5, "bogus:10.99.0.4"]}]}, "pingPongConfiguration": {"pingInterval": 1000}}
    messages = {
        "hello": {"uid": "u1", "serverHello": hello},
        "ack": {"uid": "u2", "ack": {"status": {"code": "OK"}}},
        "refused": {"uid": "u3", "ack": {"status": {"code": "BAD_REQUEST", "description": "no"}}},
        "describe": {"uid": "u4", "updateDescription": {"description": [
            {"id": "A", "meta": {"name": "Anna", "sendAudio": True, "sendVideo": True}},
            {"id": "B", "meta": {"name": "Boris", "sendAudio": True, "sendVideo": True}, "sendSharing": True},
            {"id": "peer-kavren", "meta": {"name": "Kavren"}}]}},
        "slots": {"uid": "u5", "slotsConfig": {"key": 3, "slots": [
            {"participantVideoByMid": {"participantId": "A", "mid": "v1"}},
            {"participantScreenSharingByMid": {"participantId": "B", "mid": "v2"}}]}},
        "ratings": {"uid": "u6", "upsertParticipantsQualityReport": {
            "participantsQualityReport": [{"participantId": "A", "networkScore": "POOR"}]},
            "selfQualityReport": {"networkScore": "POOR"}},
        "removed": {"uid": "u7", "removeDescription": {"descriptionId": ["A", 5]}},
        "error": {"uid": "u8", "error": {"description": "x"}},
        "offer": {"uid": "u9", "subscriberSdpOffer": {"pcSeq": 7, "sdp": subscriber}},
        "candidate": {"uid": "u10", "webrtcIceCandidate": {
            "candidate": "candidate:1 1 udp 2130706431 10.99.0.4 40000 typ host", "sdpMid": "0",
            "target": "SUBSCRIBER", "pcSeq": 7}},
    }
    texts = {name: json.dumps(m) for name, m in messages.items()}
    for name, text in texts.items():
        write(os.path.join(out, "goloom_messages"), name + ".json", text)
    # ws_client: shape 0 (the standard answer, then server frames as they
    # are), 2 (frames described: opcode and FIN, length, payload), 1 (an
    # answer that is no upgrade).
    def frame(opcode, payload, fin=True):
        head = bytes([(0x80 if fin else 0) | opcode])
        if len(payload) < 126:
            return head + bytes([len(payload)]) + payload
        if len(payload) < 65536:
            return head + bytes([126]) + struct.pack(">H", len(payload)) + payload
        return head + bytes([127]) + struct.pack(">Q", len(payload)) + payload
    ws = os.path.join(out, "ws_client")
    write(ws, "telemost_session", b"\x00" + b"".join(frame(1, texts[n].encode())
                                                    for n in ("hello", "describe", "slots", "offer")))
    fragmented = texts["slots"].encode()
    write(ws, "fragments_ping_close", b"\x00" + frame(1, fragmented[:10], False) + frame(9, b"ping") +
          frame(0, fragmented[10:]) + frame(8, b"\x03\xe9bye"))
    short = texts["error"].encode()
    write(ws, "described_frames", b"\x02" + bytes([0x81, len(short)]) + short + bytes([0x89, 1]) + b"p" +
          bytes([0x88, 2]) + b"\x03\xe8")
    write(ws, "refused", b"\x01HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
    write(ws, "cut", b"\x03" + bytes([0x81, len(short)]) + short)


def data_channels(out):
    """A peer as aiortc behaves as the DTLS server: it opens a channel on an
    odd stream with DCEP, sends text, binary and empty messages (one in two
    pieces), acknowledges ours and resets its stream."""
    def record(stream, ppid, payload, end=True, notification=False, unnamed=False):
        flags = (1 if notification else 0) | (2 if end else 0) | (4 if unnamed else 0)
        return struct.pack(">BHIB", flags, stream, ppid, len(payload)) + payload
    label, protocol = b"chat", b""
    dcep_open = struct.pack(">BBHIHH", 3, 0, 0, 0, len(label), len(protocol)) + label + protocol
    text = json.dumps({"seq": 3, "switchers": [{"name": "k1-alias-2", "video": True}], "mainSpeaker": "p1"}).encode()
    reset = struct.pack("<HHII", 0x0009, 0x0001, 14, 0) + struct.pack("<H", 1)
    lost = struct.pack("<HHIHHHHI", 0x0001, 0, 20, 0x0002, 0, 0, 0, 0)
    seed = (b"\x01" + struct.pack(">HH", 1024, 1024) + record(1, 50, dcep_open) + record(1, 51, text) +
            record(1, 53, b"\x00\x01\x02") + record(1, 56, b"\x00") + record(1, 51, text[:20], end=False) +
            record(1, 51, text[20:]) + record(2, 50, b"\x02") + record(2, 51, b"to ours") + record(1, 99, b"?") +
            record(0, 0, reset, notification=True) + record(1, 51, b"after the reset") +
            record(0, 0, lost, notification=True))
    write(os.path.join(out, "data_channels"), "aiortc_peer", seed)
    write(os.path.join(out, "data_channels"), "server_side",
          b"\x00" + struct.pack(">HH", 16, 16) + record(2, 50, dcep_open) + record(2, 51, text))


def dtls_hello():
    """The first datagram of OpenSSL's DTLS 1.2 client (aiortc's DTLS is
    OpenSSL's): its ClientHello, caught on a socket of this script."""
    import socket
    import subprocess
    catch = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    catch.bind(("127.0.0.1", 0))
    catch.settimeout(10)
    client = subprocess.Popen(["openssl", "s_client", "-dtls1_2", "-connect", "127.0.0.1:%d" % catch.getsockname()[1],
                               "-use_srtp", "SRTP_AES128_CM_SHA1_80"], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        hello, _ = catch.recvfrom(65536)
    finally:
        client.kill()
        client.wait()
        catch.close()
    return hello


def datagrams(out, captured):
    """The captured RTP and RTCP as the peer protects and sends them (step
    0), with a datagram sent twice and some raw; and through the probe
    listener from four senders."""
    for n, run in enumerate(captured[:6]):
        sent = [(0, p) for _, p in run]
        if len(sent) > 3:
            sent[2:2] = [(2, b""), (1, sent[1][1])]
        write(os.path.join(out, "datagram_demux"), "capture-%d" % n, as_run(sent))
        write(os.path.join(out, "probe_listener"), "capture-%d" % n, as_run([(i % 4, p) for i, (_, p) in enumerate(run)]))
    hello = dtls_hello()
    write(os.path.join(out, "datagram_demux"), "dtls_hello", as_run([(1, hello), (0, captured[0][0][1]), (1, hello)]))


def hooks(out):
    """What the e2e scripts ask the test hooks."""
    media = [{"op": "listen", "port": 40000, "payloads": {"96": "vp8", "102": "h264", "98": "vp9"}, "rtx": {"97": 96}},
             {"op": "listen", "port": 0, "payloads": {"96": "vp8"}},
             {"op": "answer", "offer": "v=0", "send": "#20C040"}, {"op": "answer", "offer": "v=0", "send": "green"},
             {"op": "sending", "video": True, "audio": False}, {"op": "png", "path": "/tmp/program-1.png"},
             {"op": "wav", "path": "/tmp/program-1.wav"}, {"op": "stats"}, {"op": "close"}]
    for n, request in enumerate(media):
        write(os.path.join(out, "media_probe"), "%s-%d" % (request["op"], n), json.dumps(request))
    sessions = [{"op": "join", "link": "https://meet.kavren.test/BarRoom", "name": "Kavren Test", "video": False,
                 "audio": True},
                {"join": "https://telemost.kavren.test/j/12345678901234", "name": "Kavren", "publish": True,
                 "colour": "#3050A0", "endpoints": {"origin": "https://telemost.kavren.test", "hosts": ["x"]}},
                {"sending": {"video": True, "audio": False}}, {"want": {"A": [640, 360], "B#share": [1280, 720]}},
                {"op": "status"}]
    for n, request in enumerate(sessions):
        write(os.path.join(out, "probe_request"), "session-%d" % n, json.dumps(request))


def mtslink(out, corpus):
    """The poll's two answers, the media channel's switchers and the
    window's targets, as the fake MTS Link service sends them; and its
    media server's answer to an offer with the ids of a call."""
    conferences = json.load(open(os.path.join(corpus, "mtslink_link", "roster.json")))
    switchers = json.loads(open(os.path.join(corpus, "mtslink_channel", "switchers")).read())
    screens = [{"user": {"id": 6, "nickname": "Sharer"}, "publicKey": "s6", "typeMedia": "screensharing"}]
    write(os.path.join(out, "mtslink_peers"), "poll", json.dumps(
        {"conferences": conferences, "screens": screens, "switchers": [switchers],
         "wanted": {"999": 360, "6#share": 720, "4": 360}}))
    answer = open(os.path.join(corpus, "mtslink_link", "answer.sdp"), "rb").read()
    # FuzzedDataProvider: the two ids (backslash ends a string), then the
    # status from the end, the body between.
    write(os.path.join(out, "mtslink_request"), "join_answer",
          b"789\\Xabc/../x?y\\X" + answer + struct.pack("<H", 200))


def capped_https(out, corpus):
    """A Teams or MTS Link answer: flags (error, JSON read), the status, a
    stated length (bit 7 set), the body in pieces."""
    token = json.dumps({"tokens": {"skypeToken": "eyJ0eXAiOiJKV1QifQ.e30.sig", "expiresIn": 86400}}).encode()
    roster = open(os.path.join(corpus, "mtslink_link", "roster.json"), "rb").read()
    write(os.path.join(out, "capped_https"), "teams_token", bytes([0x08, 0, 200, 0]) + token)
    write(os.path.join(out, "capped_https"), "mtslink_poll", bytes([0x08, 0, 200, 0x80 | 20]) + roster)
    write(os.path.join(out, "capped_https"), "not_found", bytes([0x0C, 1, 0x94, 0]) + b'{"error":"gone"}')
    write(os.path.join(out, "capped_https"), "no_name", bytes([0x0A, 0, 0, 0]))
    write(os.path.join(out, "capped_https"), "too_long", bytes([0x08, 0, 200, 0xFF]) + roster * 4)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(HERE, "corpus"))
    args = parser.parse_args()
    corpus = os.path.join(HERE, "corpus")
    initiate, subscriber = asyncio.run(aiortc_offers())
    jitsi(args.out, initiate)
    telemost(args.out, subscriber)
    data_channels(args.out)
    datagrams(args.out, runs(corpus))
    hooks(args.out)
    mtslink(args.out, corpus)
    capped_https(args.out, corpus)


if __name__ == "__main__":
    main()
