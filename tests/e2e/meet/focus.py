#!/usr/bin/python3
"""The fake conference focus: an external component of prosody that answers
the conference request (an error for the room "refused"), first joining
the room as "focus" (so it owns it), and logs, one JSON line each, every
conference request and every presence the room sends it. With
KVN_MEET_BRIDGE=1 it is the bridge too (bridge.py): a program that enters a
room is offered a media session, its Jingle is logged ("kind": "jingle"),
and the requests WORK/focus-control/<n>-<what>.req ("terminate": end the
session; "remove-bob": Bob's camera goes) are carried out and answered by
<n>.done.
  focus.py JID SECRET LOG
"""
import os
import random
import asyncio
import json
import sys
import xml.etree.ElementTree as ET

from slixmpp import ComponentXMPP
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

JID, SECRET, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
NS = "jabber:component:accept"
JINGLE = "urn:xmpp:jingle:1"
BRIDGE = os.environ.get("KVN_MEET_BRIDGE") == "1"
PEERS = ("focus", "alice", "bob")
FOCUS = "http://jitsi.org/protocol/focus"


def record(entry):
    with open(LOG, "a") as out:
        out.write(json.dumps(entry) + "\n")


def summary(jingle):
    """A session-accept's contents as the e2e script reads them."""
    out = []
    for c in jingle.findall("{%s}content" % JINGLE):
        entry = {"name": c.get("name"), "creator": c.get("creator"), "senders": c.get("senders")}
        d = c.find("{urn:xmpp:jingle:apps:rtp:1}description")
        if d is not None:
            entry["sources"] = [{"name": s.get("name"), "ssrc": s.get("ssrc"), "videoType": s.get("videoType"),
                                 "msid": [p.get("value") for p in s if p.get("name") == "msid"]}
                                for s in d.findall("{urn:xmpp:jingle:apps:rtp:ssma:0}source")]
        t = c.find("{urn:xmpp:jingle:transports:ice-udp:1}transport")
        if t is not None:
            f = t.find("{urn:xmpp:jingle:apps:dtls:0}fingerprint")
            m = t.find("{urn:xmpp:jingle:transports:dtls-sctp:1}sctpmap")
            entry["transport"] = {"ufrag": bool(t.get("ufrag")), "pwd": bool(t.get("pwd")),
                                  "candidates": len(t.findall("{urn:xmpp:jingle:transports:ice-udp:1}candidate")),
                                  "hash": f.get("hash") if f is not None else None,
                                  "setup": f.get("setup") if f is not None else None,
                                  "sctpmap": m.get("number") if m is not None else None}
        out.append(entry)
    return out


class Focus(ComponentXMPP):
    def __init__(self):
        super().__init__(JID, SECRET, "127.0.0.1", 5347)
        self.joined = set()
        self.programs = {}  # room -> the program's full address
        self.sessions = {}  # (room, nick) -> sid
        if BRIDGE:
            from bridge import Bridge
            self.bridge = Bridge(record, os.path.dirname(os.path.abspath(LOG)))
            self.register_handler(Callback("jingle", MatchXPath("{%s}iq/{%s}jingle" % (NS, JINGLE)), self.on_jingle))
            self.add_event_handler("session_start", lambda _: asyncio.ensure_future(self.control()))
        self.register_handler(Callback("conference", MatchXPath("{%s}iq/{%s}conference" % (NS, FOCUS)),
                                       self.on_conference))
        self.register_handler(Callback("presence", MatchXPath("{%s}presence" % NS), self.on_presence))
        self.add_event_handler("session_start", lambda _: record({"kind": "ready"}))
        self.add_event_handler("disconnected", self.on_disconnected)
        self.add_event_handler("connection_failed", self.on_disconnected)

    def on_disconnected(self, _):
        self.joined.clear()
        asyncio.get_event_loop().call_later(0.3, lambda: self.connect())

    def on_conference(self, iq):
        conference = iq.xml.find("{%s}conference" % FOCUS)
        room = conference.get("room", "")
        self.programs[room] = iq["from"].full
        record({"kind": "conference", "from": iq["from"].full, "room": room,
                "machine-uid": conference.get("machine-uid", ""),
                "properties": [{"name": p.get("name"), "value": p.get("value")}
                               for p in conference.findall("{%s}property" % FOCUS)]})
        if room.split("@")[0] == "refused":
            refusal = iq.reply(clear=True)
            refusal["type"] = "error"
            refusal["error"]["condition"] = "not-allowed"
            refusal.send()
            return
        if room not in self.joined:
            self.joined.add(room)
            presence = self.make_presence(pto=room + "/focus", pfrom=JID)
            presence.append(ET.Element("{http://jabber.org/protocol/muc}x"))
            presence.send()
        reply = iq.reply(clear=True)
        answer = ET.Element("{%s}conference" % FOCUS, {"ready": "true", "room": room})
        reply.append(answer)
        # The room first takes the focus in, then the reply goes out.
        asyncio.get_event_loop().call_later(0.2, reply.send)

    def on_presence(self, presence):
        kind = presence.xml.get("type", "")
        record({"kind": "presence", "from": presence["from"].full, "type": kind,
                "xml": ET.tostring(presence.xml, encoding="unicode")})
        room, nick = presence["from"].bare, presence["from"].resource
        if not BRIDGE or nick in PEERS or room not in self.programs:
            return
        if kind == "unavailable":
            sid = self.sessions.pop((room, nick), None)
            if sid:
                asyncio.ensure_future(self.bridge.close(sid))
        elif kind != "error" and (room, nick) not in self.sessions:
            sid = "s%08x" % random.getrandbits(32)
            self.sessions[(room, nick)] = sid
            asyncio.ensure_future(self.initiate(room, sid))

    async def initiate(self, room, sid):
        jingle = await self.bridge.offer(sid)
        jingle.set("initiator", JID)
        self.send_jingle(self.programs[room], jingle)

    def send_jingle(self, to, jingle):
        iq = self.make_iq_set(ito=to, ifrom=JID)
        iq.append(jingle)
        record({"kind": "sent", "action": jingle.get("action"), "to": to, "xml": str(iq)})
        iq.send()

    def on_jingle(self, iq):
        jingle = iq.xml.find("{%s}jingle" % JINGLE)
        iq.reply(clear=True).send()
        record({"kind": "jingle", "action": jingle.get("action"), "from": iq["from"].full,
                "sid": jingle.get("sid"), "contents": summary(jingle)})
        if jingle.get("action") == "session-accept":
            asyncio.ensure_future(self.bridge.accepted(jingle.get("sid"), jingle))

    def current(self):
        """The newest session: its room, program and sid."""
        for (room, nick), sid in reversed(list(self.sessions.items())):
            return room, self.programs[room], sid
        return None

    async def control(self):
        folder = os.path.join(os.path.dirname(os.path.abspath(LOG)), "focus-control")
        os.makedirs(folder, exist_ok=True)
        n = 1
        while True:
            names = [f for f in os.listdir(folder) if f.startswith("%d-" % n) and f.endswith(".req")]
            if not names:
                await asyncio.sleep(0.05)
                continue
            what, now = names[0][len("%d-" % n):-4], self.current()
            if now:
                room, to, sid = now
                if what == "terminate":
                    jingle = ET.Element("{%s}jingle" % JINGLE, {"action": "session-terminate", "sid": sid})
                    ET.SubElement(ET.SubElement(jingle, "reason"), "success")
                    self.send_jingle(to, jingle)
                elif what == "remove-bob":
                    jingle = ET.Element("{%s}jingle" % JINGLE, {"action": "source-remove", "sid": sid})
                    v = self.bridge.pcs[sid]["sources"]["bob"][0][0]["s"]
                    description = ET.SubElement(ET.SubElement(jingle, "content", {"name": "video"}),
                                                "{urn:xmpp:jingle:apps:rtp:1}description", {"media": "video"})
                    ET.SubElement(description, "source", {"ssrc": str(v), "name": "bob-v0"})
                    self.send_jingle(to, jingle)
            open(os.path.join(folder, "%d.done" % n), "w").close()
            n += 1


focus = Focus()
focus.connect()
asyncio.get_event_loop().run_forever()
