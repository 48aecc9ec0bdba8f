#!/bin/bash
# A 3 s test pattern the Replay input records, and a stand-in for Python
# that plays the fly-through worker: hello, then ready half a second after
# the warm-up (so that the Fly-throughs page shows it starting).
set -e
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=320x180:r=25:d=3" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 pattern.mkv
cat >fake-python <<'PY'
#!/usr/bin/env python3
import json, sys, time
print(json.dumps({"event": "hello"}), flush=True)
for line in sys.stdin:
    command = json.loads(line)
    if command["cmd"] == "warmup":
        time.sleep(0.5)
        print(json.dumps({"event": "ready", "device": "fake cpu"}), flush=True)
    elif command["cmd"] == "quit":
        break
    else:
        print(json.dumps({"event": "error", "id": command.get("id", 0), "message": "not here"}), flush=True)
PY
chmod +x fake-python
