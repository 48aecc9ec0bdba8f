#!/bin/bash
# For preset_trust.js, in WORK: a Custom input's script that leaves a mark
# beside itself when its Python loads it, and two presets "from another
# user": one with that script (its maker mark sealed with a key that is not
# this user's), one with a hundred Custom inputs and no mark at all.
set -eu
work=$(pwd)
printf "%s" "$work" >work-folder.txt
cat >"$work/marker.py" <<'PY'
# Leaves started-<this file's name>.txt beside itself once loaded.
import os
import kvn

here = os.path.abspath(__file__)
with open(os.path.join(os.path.dirname(here), "started-" + os.path.basename(here) + ".txt"), "a") as mark:
    mark.write("loaded\n")


def process(frame):
    if frame.out is None:
        return False
    frame.out[:, :] = (0, 200, 0, 255)
    return True
PY
cp "$work/marker.py" "$work/hundred.py"
python3 - "$work" <<'PY'
import base64, json, os, sys
work = sys.argv[1]
foreign = "kvnseal1:" + base64.b64encode(os.urandom(60)).decode()
one = {"format": "Kavren-preset", "version": "1.0.39", "maker": foreign, "state": {"inputs": [
    {"key": "marker", "type": "Custom", "title": "Marker", "source": {"params": {"script": work + "/marker.py"}}},
    {"key": "blue", "type": "Colour", "title": "Blue", "source": {"colour": "#0000FF"}}]}}
hundred = {"format": "Kavren-preset", "version": "1.0.39", "state": {"inputs": [
    {"key": "h%d" % i, "type": "Custom", "title": "Script %d" % i,
     "source": {"params": {"script": work + "/hundred.py", "size": "Quarter"}}} for i in range(100)]}}
for name, document in (("elsewhere.kavr", one), ("hundred.kavr", hundred)):
    with open(os.path.join(work, name), "w") as f:
        json.dump(document, f, indent=1)
PY
