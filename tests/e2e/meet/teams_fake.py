#!/usr/bin/python3
# The Teams service's token endpoints, faked for the Teams e2e runs:
#   teams_fake.py WORK CERT KEY
# HTTPS on 10.99.0.6:443 (the sandbox's teams.kavren.test and
# teamsorg.kavren.test, with the sandbox's server certificate):
#   POST /api/auth/v1.0/authz/consumer/guest   the guest token of a personal meeting
#   POST /api/authsvc/v1.0/authz/visitor       the visitor token of an organisational one
# Every request goes to WORK/teams-fake.jsonl (time, method, path, headers,
# body), the time each answer went out to WORK/teams-answers.jsonl. WORK/teams-knobs.json {"guest": ANSWER, "visitor": ANSWER} picks the
# answers: "403" (a refusal; the guest default), "token" (a token naming a
# skype id; the visitor default), "nosky" (a token whose middle names none),
# "nojson", "silence" (no answer at all).
#
# The push channel, WSS /v4/c on the same address (push.teams.kavren.test):
# every connection, its query items in order and its headers, and every
# frame the program sends go to WORK/teams-push.jsonl ({"conn": n, "event":
# "open"|"recv"|"closed", ...}); every token issued to WORK/teams-tokens.txt.
# Lines appended to WORK/teams-push-cmd.jsonl are pushed to the newest
# connection: {"send": FRAME}, {"request": OBJECT, "gzip": BOOL} (a "3:::"
# request whose "body" is the JSON text of OBJECT's "body", as base64 gzip
# with the encoding header when "gzip" is set, its CRC-32 spoiled when
# "badCrc" is too), {"rawText": HEX} (a text frame of those bytes, written
# as they are, valid UTF-8 or not) or {"drop": true} (the TCP connection
# ends without a WebSocket close). A connection's "closed" entry has the
# close code the program sent (null for none).
#
# The call (meet/teams_media.py): POST /api/v2/cpconv and /api/v2/epconv
# (conv.teams.kavren.test) take the conversation request; aiortc answers
# its lobby offer in an acceptance labelled "lobby" and the roster follows
# (P1, P2 with a share). POST /ack takes the acknowledgement (its links
# name the renegotiation), POST /mediaAnswer the media answer, POST /leave
# the leave. More commands: {"admit": true} (the renegotiation with the
# main leg's offer), {"dsh": SOURCE} (a speaker history on the main
# leg's channel), {"callback": NAME, "body": OBJECT} (pushed to the
# conversation request's call link NAME). Knobs: "acceptance": "noblob"
# (an acceptance without blob), "mediaAnswer": "403" (refused with a
# 1 KiB body), "call": "none" (the conversation request is answered and
# nothing follows), "people": a run's own roster (see teams_media.people),
# "auto": true (the fake plays the script's part itself, for a meeting run
# by hand, scripts/fake-meetings.sh: every push connection is greeted and
# registered, every call admitted once it is in the lobby).
import asyncio
import base64
import gzip
import json
import os
import ssl
import sys
import time

from aiohttp import web

import teams_media

work, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
DEFAULTS = {"guest": "403", "visitor": "token", "acceptance": "", "mediaAnswer": "", "call": "", "people": None,
            "tone": 440, "record": False, "auto": False}
SURL = "https://push.teams.kavren.test/surl"


def note(entry):
    with open(os.path.join(work, "teams-fake.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


def answered(path):
    with open(os.path.join(work, "teams-answers.jsonl"), "a") as f:
        f.write(json.dumps({"t": time.time(), "path": path}) + "\n")


def knob(name):
    try:
        with open(os.path.join(work, "teams-knobs.json")) as f:
            return json.load(f).get(name, DEFAULTS[name])
    except (OSError, ValueError):
        return DEFAULTS[name]


def jwt(claims):
    def part(value):
        return base64.urlsafe_b64encode(json.dumps(value).encode()).rstrip(b"=").decode()
    return part({"alg": "RS256"}) + "." + part(claims) + ".c2lnbmF0dXJl"


async def token(request, which):
    answer = knob(which)
    if answer == "silence":
        await asyncio.sleep(3600)
    if answer == "403":
        return web.json_response({"errorCode": "GuestAccessDenied"}, status=403)
    if answer == "nojson":
        return web.Response(text="not json", content_type="text/plain")
    claims = {"skypeid": "teamsvisitor:fake-" + which} if answer == "token" else {"iat": 1}
    with open(os.path.join(work, "teams-tokens.txt"), "a") as f:
        f.write(jwt(claims) + "\n")
    if which == "guest":
        return web.json_response({"skypeGuestUserToken": {"skypetoken": jwt(claims)}})
    return web.json_response({"tokens": {"skypeToken": jwt(claims)}})


@web.middleware
async def log_all(request, handler):
    if request.path == "/v4/c":
        return await handler(request)
    body = await request.read()
    note({"t": time.time(), "method": request.method, "host": request.host, "path": request.path,
          "headers": {k: v for k, v in request.headers.items()}, "body": body.decode("utf-8", "replace")})
    response = await handler(request)
    await response.prepare(request)
    await response.write_eof()
    answered(request.path)
    return response


async def guest(request):
    return await token(request, "guest")


async def visitor(request):
    return await token(request, "visitor")


def push_note(entry):
    with open(os.path.join(work, "teams-push.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


connections = []
call = None
pushed = [1000]


async def push(url, body):
    # One request of the service, to the newest connection.
    if not url or not connections or connections[-1][0].closed:
        return
    pushed[0] += 1
    request = {"id": pushed[0], "url": url, "headers": {}, "body": json.dumps(body)}
    await connections[-1][0].send_str("3:::" + json.dumps(request))


async def conversation(request):
    global call
    body = json.loads(await request.text())
    if call:
        await call.close()
        call = None
    if knob("call") != "none":
        call = teams_media.Call(work, body, push, knob)
        asyncio.ensure_future(accept_and_admit(call) if knob("auto") else call.accept())
    return web.json_response({"links": {"leave": teams_media.CONV + "/leave"}}, status=201)


async def accept_and_admit(call):
    await call.accept()
    await call.admit()


async def acknowledged(request):
    body = json.loads(await request.text())
    if call:
        call.links = body.get("callAcceptanceAcknowledgement", {}).get("links", {})
    return web.json_response({})


async def media_answer(request):
    if knob("mediaAnswer") == "403":
        return web.Response(status=403, text="refused " + "r" * 1016)
    if call:
        await call.answered(json.loads(await request.text()))
    return web.json_response({})


async def left(request):
    if call:
        asyncio.ensure_future(call.left())
    return web.json_response({})


def frame_of(command):
    if "send" in command:
        return command["send"]
    request = dict(command["request"])
    body = json.dumps(request.get("body", {}))
    if command.get("gzip"):
        packed = bytearray(gzip.compress(body.encode()))
        if command.get("badCrc"):
            packed[-8] ^= 0x5A  # the trailer's CRC-32 no longer matches
        request["body"] = base64.b64encode(bytes(packed)).decode()
        headers = dict(request.get("headers", {}))
        headers["X-Microsoft-Skype-Content-Encoding"] = "gzip"
        request["headers"] = headers
    else:
        request["body"] = body
    return "3:::" + json.dumps(request)


async def commands():
    # Follows the command file; each new line goes to the newest connection.
    path = os.path.join(work, "teams-push-cmd.jsonl")
    done = 0
    while True:
        await asyncio.sleep(0.02)
        try:
            with open(path) as f:
                lines = [l for l in f.read().split("\n") if l.strip()]
        except OSError:
            continue
        for line in lines[done:]:
            command = json.loads(line)
            # A command waits for what it acts on (the push channel, the
            # call): one read before they exist was lost.
            if not connections or connections[-1][0].closed:
                break
            if (command.get("admit") or "dsh" in command or "callback" in command) and not call:
                break
            done += 1
            socket, transport = connections[-1]
            if command.get("drop"):
                transport.close()
            elif "rawText" in command:
                payload = bytes.fromhex(command["rawText"])
                transport.write(bytes([0x81, len(payload)]) + payload)
            elif command.get("admit") and call:
                asyncio.ensure_future(call.admit())
            elif "dsh" in command and call:
                call.speaker(command["dsh"])
            elif "callback" in command and call:
                await push(call.url(command["callback"]), command.get("body", {}))
            else:
                await socket.send_str(frame_of(command))


async def push_channel(request):
    socket = web.WebSocketResponse()
    await socket.prepare(request)
    connections.append((socket, request.transport))
    number = len(connections)
    push_note({"conn": number, "event": "open", "t": time.time(), "query": list(request.query.items()),
               "headers": {k: v for k, v in request.headers.items()}})
    if knob("auto"):
        await socket.send_str("1::")
        await socket.send_str('5:::' + json.dumps({"name": "trouter.connected", "args": [{"surl": SURL}]}))
    async for message in socket:
        if message.type == web.WSMsgType.TEXT:
            push_note({"conn": number, "event": "recv", "t": time.time(), "text": message.data})
    push_note({"conn": number, "event": "closed", "t": time.time(), "code": socket.close_code})
    return socket


async def main():
    app = web.Application(middlewares=[log_all])
    app.router.add_post("/api/auth/v1.0/authz/consumer/guest", guest)
    app.router.add_post("/api/authsvc/v1.0/authz/visitor", visitor)
    app.router.add_get("/v4/c", push_channel)
    app.router.add_post("/api/v2/cpconv", conversation)
    app.router.add_post("/api/v2/epconv", conversation)
    app.router.add_post("/ack", acknowledged)
    app.router.add_post("/mediaAnswer", media_answer)
    app.router.add_post("/leave", left)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "10.99.0.6", 443, ssl_context=context).start()
    asyncio.get_running_loop().create_task(commands())
    open(os.path.join(work, "teams-fake.ready"), "w").close()
    await asyncio.Event().wait()


asyncio.run(main())
