#!/usr/bin/python3
# The outside OSC controller of osc_doors.js, inside the run's network
# namespace: from the LAN address 10.77.0.2 it sends the 12-byte "/kvn/*"
# and "/kvn/[a-z]*" and reads the XML state through the web API before and
# after (WORK/phase1.json); once osc_doors.js has listed only 203.0.113.7
# as a sender (WORK/senders-listed), it pings from both addresses. Writes
# all its findings as WORK/client.json.
#   client.py <osc port> <web port> <password> <work folder>
import base64, http.client, json, os, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from osc_wire import heard_until, message, replies, sender  # noqa: E402

osc_port, web_port, password, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
program = "10.77.0.1"
login = "Basic " + base64.b64encode(("admin:" + password).encode()).decode()
result = {}


def until_reply(s, packet, address, seconds):
    return heard_until(s, packet, (program, osc_port), address, seconds)


def xml_state():
    connection = http.client.HTTPConnection(program, web_port, timeout=10)
    connection.request("GET", "/api", headers={"Authorization": login})
    return connection.getresponse().read().decode(errors="replace")


try:
    lan, outside = sender("10.77.0.2"), sender("203.0.113.7")
    result["pong"] = until_reply(lan, message("/kvn/ping"), "/kvn/pong", 60)[-1:]
    result["before"] = xml_state()
    whole = b"/kvn/*\0\0,\0\0\0"
    assert len(whole) == 12
    result["star"] = [h for h in until_reply(lan, whole, "/kvn/error", 10) if h[0] == "/kvn/error"][:1]
    result["range"] = [h for h in until_reply(lan, message("/kvn/[a-z]*", 1), "/kvn/error", 10)
                       if h[0] == "/kvn/error"][:1]
    result["readOnly"] = until_reply(lan, message("/kvn/p?ng"), "/kvn/pong", 10)[-1:]
    result["after"] = xml_state()
    with open(os.path.join(work, "phase1.json.part"), "w") as f:
        json.dump(result, f)
    os.replace(os.path.join(work, "phase1.json.part"), os.path.join(work, "phase1.json"))

    end = time.time() + 60
    while not os.path.exists(os.path.join(work, "senders-listed")) and time.time() < end:
        time.sleep(0.05)
    # Listed, and outside every LAN: answered although the web settings are LAN-only.
    result["listedPong"] = until_reply(outside, message("/kvn/ping"), "/kvn/pong", 20)[-1:]
    lan.sendto(message("/kvn/ping"), (program, osc_port))
    # Another listed ping after the LAN one: once it is answered, the LAN
    # ping has been read (and refused) too.
    result["listedAgain"] = until_reply(outside, message("/kvn/ping"), "/kvn/pong", 20)[-1:]
    result["unlistedHeard"] = replies(lan)
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
out = os.path.join(work, "client.json")
with open(out + ".part", "w") as f:
    json.dump(result, f)
os.replace(out + ".part", out)
