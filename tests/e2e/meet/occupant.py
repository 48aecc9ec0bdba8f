#!/usr/bin/python3
"""A fake occupant: an anonymous guest of DOMAIN that joins ROOM as the
occupant (endpoint) NICK with the display name NAME and the SourceInfo
JSON SOURCES, stays, and joins again after prosody came back. Writes
READY (a file) once it is in the room, each time.
  occupant.py DOMAIN ROOM NICK NAME SOURCES READY
"""
import asyncio
import os
import sys
import xml.etree.ElementTree as ET

from slixmpp import ClientXMPP

DOMAIN, ROOM, NICK, NAME, SOURCES, READY = sys.argv[1:7]


class Occupant(ClientXMPP):
    def __init__(self):
        super().__init__(DOMAIN, "")
        self.add_event_handler("session_start", self.on_start)
        self.add_event_handler("disconnected", self.on_disconnected)
        self.add_event_handler("connection_failed", self.on_disconnected)
        self.add_event_handler("presence", self.on_presence)

    def on_start(self, _):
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

    def on_disconnected(self, _):
        try:
            os.unlink(READY)
        except OSError:
            pass
        asyncio.get_event_loop().call_later(0.3, lambda: self.connect(("10.99.0.2", 5222)))


occupant = Occupant()
occupant.connect(("10.99.0.2", 5222))
asyncio.get_event_loop().run_forever()
