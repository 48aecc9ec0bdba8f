#!/usr/bin/python3
"""The fake conference focus: an external component of prosody that answers
the conference request (an error for the room "refused"), first joining
the room as "focus" (so it owns it), and logs, one JSON line each, every
conference request and every presence the room sends it.
  focus.py JID SECRET LOG
"""
import asyncio
import json
import sys
import xml.etree.ElementTree as ET

from slixmpp import ComponentXMPP
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

JID, SECRET, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
NS = "jabber:component:accept"
FOCUS = "http://jitsi.org/protocol/focus"


def record(entry):
    with open(LOG, "a") as out:
        out.write(json.dumps(entry) + "\n")


class Focus(ComponentXMPP):
    def __init__(self):
        super().__init__(JID, SECRET, "127.0.0.1", 5347)
        self.joined = set()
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
        record({"kind": "presence", "from": presence["from"].full, "type": presence.xml.get("type", ""),
                "xml": ET.tostring(presence.xml, encoding="unicode")})


focus = Focus()
focus.connect()
asyncio.get_event_loop().run_forever()
