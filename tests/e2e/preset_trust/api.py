#!/usr/bin/python3
# The web API client of preset_trust.js: opens a preset made elsewhere with
# OpenPreset and tries AllowPresetProcesses, recording each answer.
#   api.py <web port> <preset> <result.json>
import json, os, sys, time, urllib.error, urllib.parse, urllib.request

port, preset, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]


def call(query):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/api?%s" % (port, query), timeout=20) as r:
            return [r.status, r.read().decode()]
    except urllib.error.HTTPError as e:
        return [e.code, e.read().decode()]


result = {}
try:
    for _ in range(900):
        try:
            if call("Function=")[0] == 200:
                break
        except OSError:
            time.sleep(0.1)
    result["open"] = call("Function=OpenPreset&Value=" + urllib.parse.quote(preset))
    result["allow"] = call("Function=AllowPresetProcesses")
except Exception as e:  # the judge reports whatever went wrong
    result["exception"] = repr(e)
with open(out + ".part", "w") as f:
    json.dump(result, f)
os.replace(out + ".part", out)
