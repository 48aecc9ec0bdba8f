#!/usr/bin/python3
# The LAN client of address_doors.js, inside the run's network namespace:
# from the LAN peer's address (10.77.0.2), for each prefix of the table
# (white space and controls, and none), an AddInput of a Browser page of a
# hidden folder behind that prefix, over HTTP and over TCP, and the XML
# state's inputs before and after. Writes its findings as WORK/client.json.
#   client.py <web port> <tcp port> <work folder>
import json, os, socket, subprocess, sys, time, urllib.parse
import xml.etree.ElementTree as ElementTree

web, tcp, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
program, lan_address = "10.77.0.1", "10.77.0.2"
page = "file://" + work + "/home/.ssh/id_test.html"
prefixes = {"lf": "\n", "vt": "\v", "ff": "\f", "cr": "\r", "nel": "\u0085", "nbsp": "\u00a0", "emsp": "\u2003",
            "ls": "\u2028", "ideographic": "\u3000", "bom": "\ufeff", "none": ""}


def curl(path):
    done = subprocess.run(["curl", "-s", "-m", "20", "-w", "\n%{http_code}", "--interface", lan_address,
                           "http://%s:%d%s" % (program, web, path)], capture_output=True)
    body, _, status = done.stdout.decode("utf-8", errors="replace").rpartition("\n")
    return [status, body]


def tcp_call(line):
    with socket.create_connection((program, tcp), timeout=20, source_address=(lan_address, 0)) as s:
        s.sendall(line.encode() + b"\r\n")
        for answer in s.makefile("rb"):
            if answer.startswith(b"FUNCTION"):
                return answer.decode("utf-8", errors="replace").rstrip("\r\n")
    return ""


def xml_inputs():
    status, body = curl("/api")
    if status != "200":
        return status
    return [[i.get("key"), i.get("type"), i.get("title")] for i in ElementTree.fromstring(body).iter("input")
            if i.get("key")]


result = {}
try:
    for _ in range(600):
        if curl("/api")[0] not in ("", "000"):
            break
        time.sleep(0.1)
    result["xmlBefore"] = xml_inputs()
    for name, prefix in prefixes.items():
        value = "Browser|" + prefix + page
        result[name] = curl("/api?" + urllib.parse.urlencode({"Function": "AddInput", "Value": value}))
        result[name + "Tcp"] = tcp_call("FUNCTION AddInput Value=" + urllib.parse.quote(value))
    result["xmlAfter"] = xml_inputs()
except Exception as e:  # noqa: BLE001 - told to the script, which fails on it
    result["exception"] = repr(e)
with open(os.path.join(work, "client.json.part"), "w") as f:
    json.dump(result, f)
os.replace(os.path.join(work, "client.json.part"), os.path.join(work, "client.json"))
