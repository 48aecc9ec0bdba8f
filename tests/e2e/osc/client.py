#!/usr/bin/python3
# The outside OSC controller of osc.js (python3-liblo and oscsend): waits
# until the program answers /kvn/ping, then drives it and reads the effects
# back through the web API's XML state. Writes its findings as JSON.
#   client.py <osc port> <oscdump port> <web port> <result.json>
import json, subprocess, sys, time, urllib.parse, urllib.request
import xml.etree.ElementTree as ET
import liblo

osc_port, dump_port, web_port, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
target = liblo.Address("127.0.0.1", osc_port, liblo.UDP)
server = liblo.Server(0, liblo.UDP)
heard = []
server.add_method(None, None, lambda path, args, types, src: heard.append((path, types, list(args))))
result = {}


def listen(seconds, until=lambda: False):
    end = time.time() + seconds
    while time.time() < end and not until():
        server.recv(20)


def api(query=""):
    with urllib.request.urlopen("http://127.0.0.1:%d/api%s" % (web_port, query), timeout=10) as r:
        return r.read().decode()


def state():
    return ET.fromstring(api())


def wait_state(test, seconds):
    end = time.time() + seconds
    while time.time() < end:
        try:
            if test(state()):
                return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


try:
    # The server answers once the program has enabled it.
    for _ in range(600):
        server.send(target, "/kvn/ping")
        listen(0.1, lambda: any(h[0] == "/kvn/pong" for h in heard))
        if any(h[0] == "/kvn/pong" for h in heard):
            break
    result["pong"] = [h for h in heard if h[0] == "/kvn/pong"][:1]
    wait_state(lambda s: len(s.findall("./inputs/input")) == 3, 20)

    heard.clear()
    server.send(target, "/kvn/input/99/mute", 1)
    listen(5, lambda: any(h[0] == "/kvn/error" for h in heard))
    result["error"] = [h for h in heard if h[0] == "/kvn/error"][:1]

    heard.clear()
    server.send(target, "/kvn/subscribe")
    listen(5, lambda: any(h[0] == "/kvn/deck/page" for h in heard))
    result["dump"] = [h[0] for h in heard]

    subprocess.run(["oscsend", "127.0.0.1", str(osc_port), "/kvn/fade", "is", "2000", "2"], check=True)
    started = time.time()
    result["fadeActive"] = wait_state(lambda s: s.findtext("active") == "2", 15)
    result["fadeMs"] = int((time.time() - started) * 1000)

    # A pattern reaches the read-only addresses alone: /kvn/p?ng is a ping,
    # /kvn/input/*/mute is refused whole (osc.js reads that nothing was
    # muted; colour inputs carry no audio in the XML state).
    heard.clear()
    server.send(target, "/kvn/p?ng")
    listen(5, lambda: any(h[0] == "/kvn/pong" for h in heard))
    result["patternPong"] = [h for h in heard if h[0] == "/kvn/pong"][:1]
    heard.clear()
    server.send(target, "/kvn/input/*/mute", 1)
    listen(5, lambda: any(h[0] == "/kvn/error" for h in heard))
    result["patternError"] = [h for h in heard if h[0] == "/kvn/error"][:1]

    # A bundle time-tagged 1.5 s ahead: the cut to input 1 lands about then.
    sent = time.time()
    server.send(target, liblo.Bundle(liblo.time() + 1.5, liblo.Message("/kvn/cut", 1)))
    wait_state(lambda s: s.findtext("active") == "1", 10)
    result["bundleMs"] = int((time.time() - sent) * 1000)

    value = "127.0.0.1:%d /cue/1/go 5 0.5 hi" % dump_port
    result["oscSend"] = api("?Function=OSCSend&Value=" + urllib.parse.quote(value))
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
with open(out + ".part", "w") as f:
    json.dump(result, f)
import os
os.replace(out + ".part", out)
