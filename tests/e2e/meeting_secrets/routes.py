#!/usr/bin/python3
# Reads the state documents a web client sees once the script says so
# (WORK/routes.ready): /api/kavren, /api (the XML state), /zoom and /teams,
# each into WORK/routes/<name>.txt, then WORK/routes.done.
#   routes.py <web port> <work folder>
import os, sys, time, urllib.error, urllib.request

port, work = int(sys.argv[1]), sys.argv[2]
for _ in range(1800):
    if os.path.exists(os.path.join(work, "routes.ready")):
        break
    time.sleep(0.1)
os.makedirs(os.path.join(work, "routes"), exist_ok=True)
for name, path in (("kavren", "/api/kavren"), ("xml", "/api"), ("zoom", "/zoom"), ("teams", "/teams")):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=20) as r:
            body = "%d\n%s" % (r.status, r.read().decode("utf-8", "replace"))
    except urllib.error.HTTPError as e:
        body = "%d\n%s" % (e.code, e.read().decode("utf-8", "replace"))
    except Exception as e:
        body = "error %r" % e
    with open(os.path.join(work, "routes", name + ".txt"), "w") as f:
        f.write(body)
open(os.path.join(work, "routes.done"), "w").close()
