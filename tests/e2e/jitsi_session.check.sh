#!/bin/bash
# After jitsi_session.js: what prosody, the fake focus and the web side saw.
set -eu
/usr/bin/python3 - "$WORK" <<'PY'
import json, re, sys, xml.etree.ElementTree as ET
work = sys.argv[1]
def lines(name):
    try:
        return [json.loads(l) for l in open(work + "/" + name) if l.strip()]
    except FileNotFoundError:
        return []
fails = []
def expect(ok, what):
    if not ok:
        fails.append(what)

nick = open(work + "/first-nick.txt").read().strip()
prosody = open(work + "/prosody.log").read()
expect(re.search(r"Authenticated as \S+@meet\.kavren\.test", prosody), "prosody logs an anonymous login")

focus = lines("focus.jsonl")
conference = [e for e in focus if e["kind"] == "conference" and e["room"] == "barroom@conference.meet.kavren.test"]
expect(conference, "the conference request for barroom")
if conference:
    c = conference[0]
    expect(re.fullmatch(r"[0-9a-f]{32}", c["machine-uid"]), "a 32-digit machine-uid: " + c["machine-uid"])
    expect(c["properties"] == [{"name": "rtcstatsEnabled", "value": "false"}, {"name": "visitors-version", "value": "1"}],
           "both properties: %s" % c["properties"])
    uids = [e["machine-uid"] for e in conference]
    expect(len(set(uids)) == len(uids), "a new machine-uid per request")

me = "barroom@conference.meet.kavren.test/" + nick
mine = [e for e in focus if e["kind"] == "presence" and e["from"] == me]
expect(mine, "the program's presence in the room")
if mine:
    p = ET.fromstring(mine[0]["xml"])
    names = [child.tag for child in p if not child.tag.endswith("}x") or "muc}" in child.tag]
    expected = ["{http://jabber.org/protocol/caps}c"]
    tags = [c.tag.split("}")[-1] for c in p]
    order = [t for t in tags if t in ("stats-id", "c", "jitsi_participant_codecList", "nick", "SourceInfo",
                                      "jitsi_participant_participant-info")]
    expect(order == ["stats-id", "c", "jitsi_participant_codecList", "nick", "SourceInfo"], "the children in order: %s" % tags)
    get = lambda tag: next((c for c in p if c.tag.split("}")[-1] == tag), None)
    expect(get("stats-id").text == "Kavren-" + nick[:3], "stats-id")
    caps = get("c")
    expect(caps.tag == "{http://jabber.org/protocol/caps}c" and caps.get("hash") == "sha-1"
           and caps.get("node") == "https://jitsi.org/jitsi-meet" and caps.get("ver") == "gWT6TQ5kEJHAvD1Bf/1qJyRZv78=",
           "the caps element: %s" % caps.attrib)
    expect(get("jitsi_participant_codecList").text == "vp9,vp8,h264", "the codec list")
    expect(get("nick").tag == "{http://jabber.org/protocol/nick}nick" and get("nick").text == "Kavren Test", "the nick")
    expect(get("SourceInfo").text == '{"%s-a0":{"audioType":"microphone","muted":false},"%s-v0":{"muted":true}}'
           % (nick, nick), "SourceInfo from the join's flags: " + get("SourceInfo").text)
    expect(any(e.get("type", "") == "unavailable" for e in [ET.fromstring(x["xml"]) for x in mine]), "left with unavailable")

web = lines("web.jsonl")
guest = [e for e in web if e["path"] == "/api/authorize/session" and json.loads(e["body"]).get("name") == "Guest"]
expect(guest, "the Kontur Talk guest session")
if guest:
    body = json.loads(guest[0]["body"])
    expect(guest[0]["body"] == '{"anonymousSecret":"%s","consentOnCreate":true,"name":"Guest"}' % body["anonymousSecret"],
           "compact, sorted: " + guest[0]["body"])
    expect(re.fullmatch(r"[A-Z0-9]{15}", body["anonymousSecret"]), "a 15-character secret")
    secrets = {json.loads(e["body"])["anonymousSecret"] for e in web if e["path"] == "/api/authorize/session"}
    expect(len(secrets) == 1, "one secret for the whole run")
    h = guest[0]["headers"]
    expect(h.get("X-Platform") == "web" and h.get("Origin") == "https://kavren.ktalk.ru"
           and h.get("Content-Type") == "application/json" and "Authorization" not in h
           and h.get("User-Agent", "").endswith("Safari/537.36 Kavren"), "the guest session's headers: %s" % h)
room = [e for e in web if e["path"] == "/api/rooms/TalkRoom" and e["headers"].get("Authorization")]
expect(room and room[0]["headers"]["Authorization"] == "Session tok-5f3a9c", "the room asked with the session")
ws = [e for e in web if e["path"].startswith("/jitsi/xmpp-websocket")]
expect(ws and ws[0]["path"] == "/jitsi/xmpp-websocket?room=talkroom-conf&sessionToken=tok-5f3a9c"
       and ws[0]["headers"].get("Origin") == "https://kavren.ktalk.ru", "the Kontur Talk WebSocket: %s" % ws[:1])
ktalk = [e for e in lines("focus-ktalk.jsonl") if e["kind"] == "conference"]
expect(ktalk and ktalk[0]["room"] == "talkroom-conf@muc.meet.jitsi", "the Kontur Talk conference request")
out = open(work + "/output.txt").read() + open(work + "/errors.txt").read()
expect("tok-5f3a9c" not in out, "the session token never reaches the log")
for s in secrets if guest else []:
    expect(s not in out, "the guest secret never reaches the log")
if fails:
    print("\n".join(fails))
    sys.exit(1)
print("jitsi_session: the peers saw what they should")
PY
