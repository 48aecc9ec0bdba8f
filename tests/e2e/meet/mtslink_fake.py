#!/usr/bin/python3
# The MTS Link service's REST interface, faked for the MTS Link e2e runs:
#   mtslink_fake.py WORK CERT KEY [--media]
# HTTPS on 10.99.0.7:443 (the sandbox's mtslink.kavren.test, a deployment
# on its own host, with the sandbox's server certificate):
#   GET    /api/event/<event>                          the event's sessions
#   POST   /api/eventsessions/<E>/guestlogin           sets the login cookie
#   GET    /api/eventsessions/<E>/join-token           (cookie required)
#   GET    /api/eventsession/<E>/configuration         (cookie required)
#   POST   /api/eventsessions/<E>/conferences          (cookie required)
#   DELETE /api/conferences/<id>
#   GET    /api/eventsessions/<E>/conferences          the roster's cameras
#   GET    /api/eventsessions/<E>/screensharings       the roster's screens
#   PUT    /api/eventsessions/<E>/conferences/<id>     our camera and microphone
# and the media server's requests (meet/mtslink_media.py, aiortc) with
# --media; without it the media server never answers (the join stays
# "joining").
# Every request goes to WORK/mtslink-fake.jsonl (time, method, path, query,
# headers, body), the time each answer went out to WORK/mtslink-answers.jsonl.
# WORK/mtslink-knobs.json {"row": ROW} scripts one failure: "event404",
# "nosession", "closed" (login 403 with a message), "error403" (login 403,
# an error without a message), "moderated", "noguest", "notoken", "noplace",
# "redirect" (login sent on to plain HTTP), "nojson" (the event reply is no
# JSON), "silence" (the event lookup never answers); none: the whole chain.
# With --media, more knobs: "ended" (polls answer 404), "speaker" (the main
# speaker's stream key), "media" ("refuse": the join answered 500 with a
# 1 KB body, "ok": 200 "OK", "nosession": an answer without a session
# name), "player" ("refuse": 404), "garbage" (binary
# bytes and an older "seq" after each slot message), "vanish" (true: the
# media server closes every session).
import asyncio
import json
import os
import ssl
import sys
import time

from aiohttp import web

work, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
MEDIA = "--media" in sys.argv[4:]
COOKIE = "mtslink_guest"
OWN = 12345
# The scripted roster: our own entry (left out by the program), p1 and p2
# with cameras, p2 sharing its screen, p3 sharing only, p4 without a stream.
CAMERAS = [
    {"id": 1, "userId": OWN, "user": {"id": OWN, "nickname": "Kavren"}, "publicKey": "cam-own", "hasVideo": True},
    {"id": 2, "user": {"id": 201, "nickname": "p1"}, "publicKey": "cam-p1", "hasVideo": True, "hasAudio": True},
    {"id": 3, "user": {"id": 202, "nickname": "p2"}, "publicKey": "cam-p2", "hasVideo": True, "hasAudio": True},
    {"id": 4, "user": {"id": 204, "nickname": "p4"}, "publicKey": "cam-p4", "hasStream": False, "hasVideo": True},
    {"id": 5, "user": {"id": 205, "nickname": "gone"}, "publicKey": "cam-p5", "isDeleted": True},
]
SCREENS = [
    {"id": 6, "user": {"id": 202, "nickname": "p2"}, "publicKey": "scr-p2", "typeMedia": "screensharing"},
    {"id": 7, "user": {"id": 203, "nickname": "p3"}, "publicKey": "scr-p3", "typeMedia": "screensharing"},
]


def note(entry):
    with open(os.path.join(work, "mtslink-fake.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


def answered(path):
    with open(os.path.join(work, "mtslink-answers.jsonl"), "a") as f:
        f.write(json.dumps({"t": time.time(), "path": path}) + "\n")


def knobs():
    try:
        with open(os.path.join(work, "mtslink-knobs.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def row():
    return knobs().get("row", "")


def logged_in(request):
    return request.cookies.get(COOKIE) == "guest-1"


async def event(request):
    r = row()
    if r == "silence":
        await asyncio.sleep(3600)
    if r == "event404":
        return web.json_response({"error": {"message": "Not found"}}, status=404)
    if r == "nosession":
        return web.json_response({"id": 456, "sessions": []})
    if r == "nojson":
        return web.Response(text="<html>maintenance</html>", content_type="text/html")
    # Both lists: the program takes "sessions".
    return web.json_response({"eventSessions": [{"id": 111}], "sessions": [{"id": 789}, {"id": 790}]})


async def guestlogin(request):
    r = row()
    if r == "closed":
        return web.json_response({"error": {"message": "Closed", "code": 403}}, status=403)
    if r == "error403":
        return web.json_response({"error": {}}, status=403)
    if r == "redirect":
        raise web.HTTPFound("http://mtslink.kavren.test/api/plain")
    if r == "moderated":
        return web.json_response({"isAccepted": False, "participation": {"user": {"id": 12345}}})
    if r == "noguest":
        return web.json_response({"participation": {"user": {"id": {"nested": 1}}}})
    response = web.json_response({"participation": {"user": {"id": 12345, "nickname": "Kavren"}}})
    response.set_cookie(COOKIE, "guest-1", secure=True, httponly=True)
    return response


async def join_token(request):
    if not logged_in(request):
        return web.json_response({"error": {"message": "login first"}}, status=401)
    if row() == "notoken":
        return web.json_response({"data": {}})
    return web.json_response({"data": {"joinToken": "jt-secret-token"}})


async def configuration(request):
    if not logged_in(request):
        return web.json_response({"error": {"message": "login first"}}, status=401)
    return web.json_response({"video": {"maxBitrate": 1500}})


async def conferences(request):
    if not logged_in(request):
        return web.json_response({"error": {"message": "login first"}}, status=401)
    if row() == "noplace":
        return web.json_response({"id": 55})
    return web.json_response({"id": 55, "privateKey": "pk-secret-token"})


async def goodbye(request):
    return web.json_response({})


async def roster(request):
    if knobs().get("ended"):
        return web.json_response({"error": {"message": "Not found"}}, status=404)
    return web.json_response(CAMERAS)


async def screens(request):
    return web.json_response(SCREENS)


async def sending(request):
    return web.json_response({})


async def never(request):
    await asyncio.sleep(3600)


@web.middleware
async def log_all(request, handler):
    body = await request.read()
    note({"t": time.time(), "method": request.method, "host": request.host, "path": request.path,
          "query": request.query_string, "headers": {k: v for k, v in request.headers.items()},
          "body": body.decode("utf-8", "replace")})
    try:
        response = await handler(request)
    except web.HTTPException as e:
        response = e
    await response.prepare(request)
    await response.write_eof()
    answered(request.path)
    return response


async def watch_vanish(server):
    while True:
        if knobs().get("vanish"):
            await server.vanish()
        await asyncio.sleep(0.1)


async def main():
    app = web.Application(middlewares=[log_all])
    app.router.add_get("/api/event/{event}", event)
    app.router.add_post("/api/eventsessions/{session}/guestlogin", guestlogin)
    app.router.add_get("/api/eventsessions/{session}/join-token", join_token)
    app.router.add_get("/api/eventsession/{session}/configuration", configuration)
    app.router.add_post("/api/eventsessions/{session}/conferences", conferences)
    app.router.add_delete("/api/conferences/{id}", goodbye)
    app.router.add_get("/api/eventsessions/{session}/conferences", roster)
    app.router.add_get("/api/eventsessions/{session}/screensharings", screens)
    app.router.add_put("/api/eventsessions/{session}/conferences/{id}", sending)
    if MEDIA:
        import mtslink_media
        server = mtslink_media.MediaServer(work, knobs)
        server.routes(app)
        asyncio.ensure_future(watch_vanish(server))
    else:
        app.router.add_post("/rtc/room/{room}/join", never)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "10.99.0.7", 443, ssl_context=context).start()
    open(os.path.join(work, "mtslink-fake.ready"), "w").close()
    await asyncio.Event().wait()


asyncio.run(main())
