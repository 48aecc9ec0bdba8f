#!/usr/bin/python3
"""GStreamer's webrtcbin as a guest of the call server, driven like the
aiortc guests (guests.py) through files in WORK/guests/: the script writes
go-<n>.json, this answers with done-<n>.json. Requests:
  {"do": "join", "guest": name, "password", "name", "policy": webrtcbin's
   bundle-policy ("max-bundle", "max-compat"), "colour": [r, g, b],
   "size": [w, h], "tone": Hz, "wait": bool}
      sends a solid picture (openh264) and a tone (Opus) and opens the data
      channel "kavr", posts its offer to /call/join and applies the answer;
      {"status", "body", "offer", "state"}, "state" once connected with "wait"
  {"do": "received", "guest"}   {"frames", "fps" (over the last 2 s, once
      pictures came for 1.5 s of them),
      "size", "messages" (the data channel's texts), "state"}
  {"do": "bad", "guest", "password"}  the guest's offer posted again three
      ways a peer should not write it (a bundle-only section with a
      transport of its own, a group naming a mid no section has, a port-0
      section outside the group): [{"case", "status", "body"}]
  {"do": "close", "guest"}
  webrtcbin_guest.py WORK ADDRESS PORT
"""
import json
import os
import re
import sys
import threading
import time

import gi
gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402
from request_files import post_https, serve_requests  # noqa: E402

WORK, ADDRESS, PORT = sys.argv[1], sys.argv[2], int(sys.argv[3])
FOLDER = os.path.join(WORK, "guests")
Gst.init(None)
guests = {}


def post(path, body):
    return post_https(ADDRESS, PORT, path, body)


def wait_promise(call):
    promise = Gst.Promise.new()
    call(promise)
    promise.wait()
    return promise.get_reply()


class Guest:
    def __init__(self, request):
        r, g, b = request.get("colour", [0x20, 0xA0, 0x40])
        w, h = request.get("size", [640, 360])
        colour = 0xFF000000 | r << 16 | g << 8 | b
        self.pipeline = Gst.parse_launch(
            "webrtcbin name=w bundle-policy=%s "
            "videotestsrc is-live=true pattern=solid-color foreground-color=%d ! "
            "video/x-raw,width=%d,height=%d,framerate=30/1 ! videoconvert ! "
            "openh264enc complexity=low gop-size=30 ! h264parse ! "
            "rtph264pay config-interval=-1 aggregate-mode=zero-latency ! "
            "application/x-rtp,media=video,encoding-name=H264,payload=102 ! w. "
            "audiotestsrc is-live=true wave=sine freq=%d volume=0.5 ! audioconvert ! audioresample ! "
            "audio/x-raw,rate=48000,channels=2 ! opusenc ! rtpopuspay ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! w."
            % (request.get("policy", "max-bundle"), colour, w, h, request.get("tone", 1000)))
        self.webrtc = self.pipeline.get_by_name("w")
        self.webrtc.connect("pad-added", self.on_pad)
        self.webrtc.connect("on-data-channel", lambda _, channel: self.watch(channel))
        self.negotiate = threading.Event()
        self.webrtc.connect("on-negotiation-needed", lambda *_: self.negotiate.set())
        self.messages = []
        self.times = []
        self.frames = 0
        self.size = None
        self.lock = threading.Lock()
        self.offer = ""

    def watch(self, channel):
        channel.connect("on-message-string", lambda _, text: self.messages.append(text))

    def on_pad(self, _, pad):
        if pad.get_direction() != Gst.PadDirection.SRC:
            return
        decode = Gst.ElementFactory.make("decodebin")
        decode.connect("pad-added", self.on_decoded)
        self.pipeline.add(decode)
        decode.sync_state_with_parent()
        pad.link(decode.get_static_pad("sink"))

    def on_decoded(self, _, pad):
        caps = pad.get_current_caps() or pad.query_caps(None)
        name = caps.get_structure(0).get_name()
        if name.startswith("video"):
            sink = Gst.ElementFactory.make("appsink")
            sink.set_property("emit-signals", True)
            sink.set_property("sync", False)
            sink.connect("new-sample", self.on_picture)
        else:
            sink = Gst.ElementFactory.make("fakesink")
            sink.set_property("sync", False)
        self.pipeline.add(sink)
        sink.sync_state_with_parent()
        pad.link(sink.get_static_pad("sink"))

    def on_picture(self, sink):
        sample = sink.emit("pull-sample")
        structure = sample.get_caps().get_structure(0)
        with self.lock:
            self.frames += 1
            self.times.append(time.time())
            del self.times[:-200]
            self.size = [structure.get_value("width"), structure.get_value("height")]
        return Gst.FlowReturn.OK

    def state(self):
        return self.webrtc.get_property("connection-state").value_nick

    def make_offer(self):
        self.pipeline.set_state(Gst.State.PLAYING)
        self.channel = self.webrtc.emit("create-data-channel", "kavr", None)
        self.watch(self.channel)
        self.negotiate.wait(10)
        for index in range(2):
            transceiver = self.webrtc.emit("get-transceiver", index)
            if transceiver:
                transceiver.set_property("direction", GstWebRTC.WebRTCRTPTransceiverDirection.SENDRECV)
        reply = wait_promise(lambda p: self.webrtc.emit("create-offer", None, p))
        offer = reply.get_value("offer")
        wait_promise(lambda p: self.webrtc.emit("set-local-description", offer, p))
        until = time.time() + 10
        while (self.webrtc.get_property("ice-gathering-state") != GstWebRTC.WebRTCICEGatheringState.COMPLETE
               and time.time() < until):
            time.sleep(0.05)
        self.offer = self.webrtc.get_property("local-description").sdp.as_text()
        return self.offer

    def apply_answer(self, sdp):
        _, message = GstSdp.SDPMessage.new_from_text(sdp)
        answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, message)
        wait_promise(lambda p: self.webrtc.emit("set-remote-description", answer, p))

    def received(self):
        with self.lock:
            now = time.time()
            recent = [t for t in self.times if t > now - 2.0]
            # A rate once pictures have come for most of the window, not
            # the burst of the first ones.
            span = recent[-1] - recent[0] if len(recent) > 2 else 0
            fps = (len(recent) - 1) / span if span >= 1.5 else 0
            return {"frames": self.frames, "fps": fps, "size": self.size, "messages": list(self.messages),
                    "state": self.state()}


def join(request):
    guest = Guest(request)
    guests[request["guest"]] = guest
    offer = guest.make_offer()
    answer = post("/call/join", json.dumps({"password": request.get("password", ""),
                                             "name": request.get("name", request["guest"]), "sdp": offer}))
    answer["offer"] = offer
    try:
        reply = json.loads(answer["body"])
    except ValueError:
        reply = {}
    if answer["status"] == 200 and reply.get("sdp"):
        guest.apply_answer(reply["sdp"])
        if request.get("wait"):
            until = time.time() + 20
            while guest.state() != "connected" and time.time() < until:
                time.sleep(0.05)
    answer["state"] = guest.state()
    return answer


def sections(sdp):
    parts = re.split(r"(?=\r\nm=)", sdp)
    return parts[0], parts[1:]


def bad_offers(offer):
    """The offer three ways RFC 8843 has no place for."""
    head, media = sections(offer)
    bundled = [m for m in media if "a=bundle-only" in m]
    first = media[0]
    transport = "".join(line + "\r\n" for line in first.split("\r\n")
                        if line.startswith(("a=ice-ufrag:", "a=ice-pwd:", "a=fingerprint:")))
    own = head + "".join(m.replace("a=bundle-only\r\n", "a=bundle-only\r\n" + transport.replace(
        "a=ice-ufrag:", "a=ice-ufrag:x")) if m in bundled else m for m in media)
    unknown = re.sub(r"a=group:BUNDLE ([^\r\n]*)", r"a=group:BUNDLE \1 nothing9", offer)
    outside = offer
    for m in bundled:
        mid = re.search(r"a=mid:(\S+)", m).group(1)
        outside = re.sub(r"(a=group:BUNDLE[^\r\n]*) %s\b" % re.escape(mid), r"\1", outside)
    return [("own transport", own), ("unknown mid", unknown), ("outside the group", outside)]


def serve(request):
    what = request["do"]
    if what == "join":
        return join(request)
    guest = guests.get(request.get("guest"))
    if guest is None:
        return {"error": "no guest " + str(request.get("guest"))}
    if what == "received":
        return guest.received()
    if what == "bad":
        out = []
        for case, sdp in bad_offers(guest.offer):
            answer = post("/call/join", json.dumps({"password": request.get("password", ""), "name": case, "sdp": sdp}))
            out.append({"case": case, "status": answer["status"], "body": answer["body"][:2000]})
        return {"answers": out}
    if what == "close":
        guest.pipeline.set_state(Gst.State.NULL)
        return {}
    return {"error": "unknown request " + what}


def main():
    loop = GLib.MainLoop()
    threading.Thread(target=loop.run, daemon=True).start()
    serve_requests(FOLDER, serve)


main()
