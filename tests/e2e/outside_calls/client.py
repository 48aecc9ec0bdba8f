#!/usr/bin/python3
# The outside controller of outside_calls.js, inside the run's network
# namespace: sends OSC from a LAN address (10.77.0.2) and from one outside
# every LAN (203.0.113.7) to the program at 10.77.0.1, reads the XML state
# and calls the web API with the login, and tries paths that put an
# asset's name in front of "..". Writes its findings as JSON.
#   client.py <osc port> <web port> <password> <result.json>
import base64, http.client, json, os, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from osc_wire import message, replies, reply_to, sender  # noqa: E402

osc_port, web_port, password, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
program = "10.77.0.1"
login = "Basic " + base64.b64encode(("admin:" + password).encode()).decode()
result = {}


def until_reply(s, packet, address, seconds=60):
    """Sends `packet` until a reply to `address` comes (the program may still be starting)."""
    return reply_to(s, packet, (program, osc_port), address, seconds)


def web(path, auth=True):
    connection = http.client.HTTPConnection(program, web_port, timeout=10)
    connection.request("GET", path, headers={"Authorization": login} if auth else {})
    answer = connection.getresponse()
    return answer.status, answer.read().decode(errors="replace")


try:
    lan, outside = sender("10.77.0.2"), sender("203.0.113.7")
    result["pong"] = until_reply(lan, message("/kvn/ping"), "/kvn/pong")
    result["before"] = web("/api")[1]

    # From outside every LAN: nothing at all is answered or run. The LAN
    # ping sent after it comes back only once the program has read both.
    outside.sendto(message("/kvn/ping"), (program, osc_port))
    outside.sendto(message("/kvn/function/SetInputName", "Input=1", "Value=outside"), (program, osc_port))
    result["lanPongAfter"] = until_reply(lan, message("/kvn/ping"), "/kvn/pong", 10)
    result["outsideHeard"] = replies(outside)

    script = "API.Function('SetInputName', {Input: '1', Value: 'dynamic'})"
    result["dynamic"] = until_reply(lan, message("/kvn/function/ScriptStartDynamic", script), "/kvn/error", 10)
    # Sixteen bytes: "/kvn/function/*" and its zero, no type tags.
    whole = b"/kvn/function/*\0"
    assert len(whole) == 16
    result["wildcard"] = until_reply(lan, whole, "/kvn/error", 10)
    result["lanPongLast"] = until_reply(lan, message("/kvn/ping"), "/kvn/pong", 10)
    result["after"] = web("/api")[1]

    result["httpDynamic"] = web("/api?Function=ScriptStartDynamic&Value=x")
    result["httpAllow"] = web("/api?Function=AllowPresetProcesses")
    # Hidden measurements that read or write picture files the caller names.
    result["httpFiles"] = [web("/api?Function=__ScoreOCRReadFile&Value=/etc/hostname||"),
                           web("/api?Function=__PresenterShift&Value=/etc/hostname|/etc/hostname"),
                           web("/api?Function=__TitleRender&Value=x%7C/tmp/outside-title.png")]
    result["paths"] = {p: web(p, False)[0] for p in ["/kavren.js/../index.html", "/x.png/../rundown.html",
                                                      "/kavren.js", "/index.html"]}
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
with open(out + ".part", "w") as f:
    json.dump(result, f)
os.replace(out + ".part", out)
