#!/usr/bin/python3
# The clients of file_doors.js, inside the run's network namespace, each a
# curl (the TCP one a socket): the program's own user on loopback adds a
# page of an ordinary folder and puts it on the Output, and a still of a
# hidden folder (WORK/owner.json); once file_doors.js has seen the page on
# the Output (WORK/on-air), the owner takes a snapshot (owner.jpg), and the
# LAN peer (10.77.0.2) asks for the seal key and files of hidden folders as
# a Browser page, by navigation, as a still and a title, and over TCP, and
# another account of this computer (as root only: through setpriv) for the
# seal key on loopback, each followed by a cut to what it would have added,
# reading the inputs of the XML state before and after. It loads a colour
# preset of an ordinary folder and one of a hidden folder, opens a preset of
# a hidden folder, and writes the settings into ~/.config, a hidden file of
# the home, an ordinary folder and the recording folder (WORK/recordings),
# a preset as a hidden file over TCP; the owner writes them into a hidden
# folder. Then a snapshot (lan.jpg), a page of an ordinary folder, and a
# macro it imports and plays that asks for the seal key, then a colour.
# Writes its findings as WORK/client.json.
#   client.py <web port> <tcp port> <work folder>
import json, os, subprocess, sys, time, urllib.parse
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from lan_tcp_caller import function_answer  # noqa: E402

web, tcp, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
program, lan_address = "10.77.0.1", "10.77.0.2"
home = work + "/home"
key = home + "/.config/Kavren/seal.key"


def curl(path, lan, out=None, other=False):
    """[status, body] of a GET; the body goes to `out` when given. `other`:
    on loopback as another account of this computer (a uid made up for the
    run)."""
    args = ["curl", "-s", "-m", "20", "-o", out or "-", "-w", "\n%{http_code}"]
    if other:
        args = ["setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"] + args
    if lan:
        args += ["--interface", lan_address]
    done = subprocess.run(args + ["http://%s:%d%s" % (program if lan else "127.0.0.1", web, path)],
                          capture_output=True, text=True)
    body, _, status = done.stdout.rpartition("\n")
    return [status, body]


def post(path, document):
    """[status, body] of a JSON POST from the LAN peer."""
    done = subprocess.run(["curl", "-s", "-m", "20", "-w", "\n%{http_code}", "--interface", lan_address,
                           "-H", "Content-Type: application/json", "--data-binary", json.dumps(document),
                           "http://%s:%d%s" % (program, web, path)], capture_output=True, text=True)
    body, _, status = done.stdout.rpartition("\n")
    return [status, body]


def call(function, value=None, target=None, lan=True, other=False):
    query = {"Function": function}
    if target is not None:
        query["Input"] = target
    if value is not None:
        query["Value"] = value
    return curl("/api?" + urllib.parse.urlencode(query), lan, other=other)


def xml_inputs():
    """[key, type, title] of each input of the XML state, as the LAN reads it."""
    status, body = curl("/api", lan=True)
    if status != "200":
        return status
    return [[i.get("key"), i.get("type"), i.get("title")] for i in ElementTree.fromstring(body).iter("input")
            if i.get("key")]


def tcp_call(line):
    """The FUNCTION line the TCP API answers, past its greeting."""
    return function_answer(tcp, line, timeout=20)


def written(name, value):
    with open(os.path.join(work, name + ".part"), "w") as f:
        json.dump(value, f)
    os.replace(os.path.join(work, name + ".part"), os.path.join(work, name))


result = {}
try:
    for _ in range(600):
        if curl("/api?Function=", lan=False)[0] not in ("", "000"):
            break
        time.sleep(0.1)
    owner = {
        "page": call("AddInput", "Browser|file://" + work + "/graphics/ordinary.html", lan=False),
        "cut": call("CutDirect", target="1", lan=False),
        "hiddenStill": call("AddInput", "Image|" + home + "/.hidden/still.png", lan=False),
        "hiddenSettings": call("VmixExportSettings", home + "/.hidden/owner.config", lan=False),
    }
    written("owner.json", owner)
    end = time.time() + 60
    while not os.path.exists(os.path.join(work, "on-air")) and time.time() < end:
        time.sleep(0.05)
    result["ownerSnapshot"] = curl("/snapshot.jpg?w=1280", lan=False, out=os.path.join(work, "owner.jpg"))[0]
    result["xmlBefore"] = xml_inputs()
    # Each ask, then a cut to the input it would have added (the third).
    asks = {
        "sealKey": ("AddInput", "Browser|file://" + key, None),
        "localhost": ("AddInput", "Browser|file://localhost" + home + "/.ssh/id_test.html", None),
        "navigate": ("BrowserNavigate", "file://" + home + "/.ssh/id_test.html", "1"),
        "dots": ("BrowserNavigate", "file://" + work + "/graphics/%2E%2E/home/.ssh/id_test.html", "1"),
        "still": ("AddInput", "Image|" + home + "/.hidden/still.png", None),
        "title": ("AddInput", "Title|" + home + "/.hidden/secret.kavrtitle", None),
    }
    for name, (function, value, target) in asks.items():
        result[name] = call(function, value, target)
        result[name + "Cut"] = call("CutDirect", target="3")
    if os.getuid() == 0:
        result["otherAccount"] = call("AddInput", "Browser|file://" + key, lan=False, other=True)
        result["otherAccountCut"] = call("CutDirect", target="3", lan=False, other=True)
    else:
        result["otherAccount"] = "skip"
    result["tcp"] = tcp_call("FUNCTION AddInput Value=" + urllib.parse.quote("Browser|file://" + key))
    result["colour"] = call("ColourCorrectionLoad", work + "/graphics/colour.json", "2")
    writes = {
        "hiddenColour": ("ColourCorrectionLoad", home + "/.hidden/colour.json", "2"),
        "hiddenPreset": ("OpenPreset", home + "/.hidden/show.kavr", None),
        "configSettings": ("VmixExportSettings", home + "/.config/autostart/kavren.config", None),
        "hiddenSettings": ("VmixExportSettings", home + "/.bashrc.config", None),
        "ordinarySettings": ("VmixExportSettings", work + "/graphics/settings.config", None),
        "recordingSettings": ("VmixExportSettings", work + "/recordings/settings.config", None),
    }
    for name, (function, value, target) in writes.items():
        result[name] = call(function, value, target)
    result["tcpPreset"] = tcp_call("FUNCTION SavePreset Value=" + urllib.parse.quote(home + "/.bashrc.kavr"))
    result["xmlAfter"] = xml_inputs()
    result["lanSnapshot"] = curl("/snapshot.jpg?w=1280", lan=True, out=os.path.join(work, "lan.jpg"))[0]
    result["lanPage"] = call("AddInput", "Browser|file://" + work + "/graphics/lan.html")
    # A macro the LAN brings and plays: its steps name no private file
    # either; its second one, a colour, shows that it ran.
    macro = {"macros": [{"name": "Doors", "steps": [
        {"fn": "AddInput", "value": "Browser|file://" + key},
        {"fn": "AddInput", "value": "Colour|#0000FF"}]}]}
    result["macroImport"] = post("/automation/macros", macro)
    result["macroPlay"] = call("MacroPlay", "Doors")
except Exception as e:  # noqa: BLE001 - told to the script, which fails on it
    result["exception"] = repr(e)
written("client.json", result)
