#!/usr/bin/python3
"""A fake occupant: an anonymous guest of DOMAIN that joins ROOM as the
occupant (endpoint) NICK with the display name NAME and the SourceInfo
JSON SOURCES, stays, and joins again after prosody came back. Writes
READY (a file) once it is in the room, each time. A file READY.p2p holding
an address makes it offer that address a direct (P2P) Jingle session once;
the Jingle it is sent goes to READY.jingle, a JSON line each. ROOM "-"
joins no room and binds the resource "focus" (a stranger calling itself
the focus).
  occupant.py DOMAIN ROOM NICK NAME SOURCES READY
"""
import json
import asyncio
import os
import sys
import xml.etree.ElementTree as ET

from slixmpp import ClientXMPP
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

DOMAIN, ROOM, NICK, NAME, SOURCES, READY = sys.argv[1:7]
JINGLE = "urn:xmpp:jingle:1"


class Occupant(ClientXMPP):
    def __init__(self):
        super().__init__(DOMAIN + ("/focus" if ROOM == "-" else ""), "")
        self.offered = False
        self.register_handler(Callback("jingle", MatchXPath("{jabber:client}iq/{%s}jingle" % JINGLE), self.on_jingle))
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("disconnected", self.on_disconnected)
        self.add_event_handler("connection_failed", self.on_disconnected)
        self.add_event_handler("presence", self.on_presence)

    def on_start(self, _):
        asyncio.ensure_future(self.offer())
        if ROOM == "-":
            with open(READY, "w") as out:
                out.write("in\n")
            return
        presence = self.make_presence(pto=ROOM + "/" + NICK)
        presence.append(ET.Element("{http://jabber.org/protocol/muc}x"))
        nick = ET.Element("{http://jabber.org/protocol/nick}nick")
        nick.text = NAME
        presence.append(nick)
        info = ET.Element("SourceInfo")
        info.text = SOURCES
        presence.append(info)
        presence.send()

    def on_presence(self, presence):
        if presence["from"].full == ROOM + "/" + NICK and presence["type"] != "error":
            with open(READY, "w") as out:
                out.write("in\n")

    def on_jingle(self, iq):
        iq.reply(clear=True).send()
        jingle = iq.xml.find("{%s}jingle" % JINGLE)
        reason = jingle.find("{%s}reason" % JINGLE)
        with open(READY + ".jingle", "a") as out:
            out.write(json.dumps({"from": iq["from"].full, "action": jingle.get("action"), "sid": jingle.get("sid"),
                                  "initiator": jingle.get("initiator"),
                                  "reason": [c.tag.split("}")[-1] for c in reason] if reason is not None else []})
                      + "\n")

    async def offer(self):
        while not self.offered:
            await asyncio.sleep(0.05)
            if os.path.exists(READY + ".p2p"):
                self.offered = True
                to = open(READY + ".p2p").read().strip()
                iq = self.make_iq_set(ito=to)
                jingle = ET.SubElement(iq.xml, "{%s}jingle" % JINGLE,
                                       {"action": "session-initiate", "initiator": self.boundjid.full, "sid": "p2p-" + NICK})
                ET.SubElement(jingle, "content", {"creator": "initiator", "name": "audio"})
                iq.send()

    def on_disconnected(self, _):
        try:
            os.unlink(READY)
        except OSError:
            pass
        asyncio.get_event_loop().call_later(0.3, lambda: self.connect(("10.99.0.2", 5222)))


occupant = Occupant()
occupant.connect(("10.99.0.2", 5222))
asyncio.get_event_loop().run_forever()
