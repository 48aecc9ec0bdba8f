#!/usr/bin/python3
# The clients of self_calls.js, inside the run's network namespace, with a
# web password set: the program's own user on loopback (curl, and a socket
# to the TCP API) saves presets into a hidden folder of the home and exports
# the settings without a login; another account of this computer (as root
# only: through setpriv) saves a preset into it and exports the settings
# over TCP; the LAN peer (10.77.0.2) exports the settings with the login.
# Writes its findings as WORK/client.json.
#   client.py <web port> <tcp port> <password> <work folder>
import json, os, socket, subprocess, sys, time, urllib.parse

web, tcp, password, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
program, lan_address = "10.77.0.1", "10.77.0.2"
hidden = work + "/home/.hidden"
other_account = ["setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"]


def call(function, value, lan=False):
    """[status, body] of the function over HTTP: on loopback without a
    login, or from the LAN peer with it."""
    args = ["curl", "-s", "-m", "20", "-w", "\n%{http_code}"]
    if lan:
        args += ["--interface", lan_address, "-u", "admin:" + password]
    query = urllib.parse.urlencode({"Function": function, "Value": value})
    done = subprocess.run(args + ["http://%s:%d/api?%s" % (program if lan else "127.0.0.1", web, query)],
                          capture_output=True, text=True)
    body, _, status = done.stdout.rpartition("\n")
    return [status, body]


def tcp_call(function, value, other=False):
    """The FUNCTION line the TCP API answers on loopback, past its greeting;
    `other`: as another account of this computer."""
    line = "FUNCTION %s Value=%s" % (function, urllib.parse.quote(value))
    script = ("import socket, sys\n"
              "s = socket.create_connection(('127.0.0.1', %d), timeout=20)\n"
              "s.sendall(sys.argv[1].encode() + b'\\r\\n')\n"
              "for answer in s.makefile('rb'):\n"
              "    if answer.startswith(b'FUNCTION'):\n"
              "        print(answer.decode(errors='replace').strip())\n"
              "        break\n") % tcp
    done = subprocess.run((other_account if other else []) + ["/usr/bin/python3", "-c", script, line],
                          capture_output=True, text=True, cwd="/")
    return done.stdout.strip() or done.stderr.strip()


result = {}
try:
    for _ in range(600):
        if call("", "")[0] not in ("", "000"):
            break
        time.sleep(0.1)
    result["ownPreset"] = call("SavePreset", hidden + "/own.kavr")
    result["ownSettings"] = call("VmixExportSettings", work + "/recordings/own.config")
    result["ownTcp"] = tcp_call("SavePreset", hidden + "/owntcp.kavr")
    result["lanSettings"] = call("VmixExportSettings", work + "/recordings/lan.config", lan=True)
    if os.getuid() == 0:
        result["otherTcp"] = tcp_call("SavePreset", hidden + "/othertcp.kavr", other=True)
        result["otherSettings"] = tcp_call("VmixExportSettings", work + "/recordings/other.config", other=True)
    else:
        result["otherTcp"] = "skip"
except Exception as e:  # noqa: BLE001 - told to the script, which fails on it
    result["exception"] = repr(e)
with open(os.path.join(work, "client.json.part"), "w") as f:
    json.dump(result, f)
os.replace(os.path.join(work, "client.json.part"), os.path.join(work, "client.json"))
