#!/bin/bash
# A court picture of a known camera for the calibration window: the court's
# lines drawn in white on a dark floor by Debian's python3 with numpy and
# OpenCV (the fly-through worker's own packages), the camera in truth.json
# with the picture pixels of the landmarks the script marks. Without them
# the run is skipped: skip.txt says why. A stand-in Python that dies on
# its first calibration plays a worker failing mid-solve.
set -e
python=/usr/bin/python3
if ! "$python" -c "import numpy, cv2" 2>/dev/null; then
    echo "python3-numpy and python3-opencv are needed for the calibration" >skip.txt
    exit 0
fi
cat >dying-python <<'PY'
#!/usr/bin/env python3
import json, os, sys
print(json.dumps({"event": "hello"}), flush=True)
for line in sys.stdin:
    command = json.loads(line)
    if command["cmd"] == "warmup":
        print(json.dumps({"event": "ready", "device": "dying"}), flush=True)
    elif command["cmd"] == "calibrate":
        os._exit(3)
PY
chmod +x dying-python
# A session whose fly-through folder cannot be made: "fly" is a file.
mkdir -p blocked && : >blocked/fly
"$python" - <<'PY'
import json, math
import numpy as np, cv2

W, H, f = 1280, 720, 1000.0
K = np.array([[f, 0, W / 2], [0, f, H / 2], [0, 0, 1]])
C = np.array([-7.0, -22.0, 9.0])
z = np.array([-7.0, 0.0, 0.0]) - C
z /= np.linalg.norm(z)
x = np.cross(z, [0, 0, 1.0]); x /= np.linalg.norm(x)
y = np.cross(z, x)
R = np.array([x, y, z])
t = -R @ C

def project(p):
    c = R @ np.asarray(p, dtype=float) + t
    return [c[0] * f / c[2] + W / 2, c[1] * f / c[2] + H / 2]

def arc(cx, cy, zz, r, a0, a1):
    return [(cx + r * math.cos(a0 + i * (a1 - a0) / 48), cy + r * math.sin(a0 + i * (a1 - a0) / 48), zz)
            for i in range(49)]

lines = [[(-14, -7.5, 0), (14, -7.5, 0), (14, 7.5, 0), (-14, 7.5, 0), (-14, -7.5, 0)],
         [(0, -7.5, 0), (0, 7.5, 0)], arc(0, 0, 0, 1.8, 0, 2 * math.pi),
         [(-14, -2.45, 0), (-8.2, -2.45, 0), (-8.2, 2.45, 0), (-14, 2.45, 0)],
         arc(-8.2, 0, 0, 1.8, 0, 2 * math.pi), arc(-12.425, 0, 3.05, 0.225, 0, 2 * math.pi)]
picture = np.full((H, W, 3), (40, 30, 24), np.uint8)
for line in lines:
    points = np.array([project(p) for p in line], np.float64)
    cv2.polylines(picture, [np.round(points * 16).astype(np.int32)], False, (255, 255, 255), 2, cv2.LINE_AA, 4)
cv2.imwrite("court.png", picture)

# The landmarks the script marks, by index, with their picture pixels.
landmarks = {0: (0, 0, 0), 1: (0, -7.5, 0), 2: (0, 7.5, 0), 7: (-14, -7.5, 0), 8: (-14, 7.5, 0),
             11: (-8.2, -2.45, 0), 20: (-12.425, 0, 3.05)}
# Points on the drawn lines inside the picture, for the judge of the overlay.
samples = []
for line in lines[:4]:
    for a, b in zip(line, line[1:]):
        for s in (0.25, 0.5, 0.75):
            u, v = project([a[i] + s * (b[i] - a[i]) for i in range(3)])
            if 20 < u < W - 20 and 20 < v < H - 20:
                samples.append([u, v])
json.dump({"width": W, "height": H, "K": K.flatten().tolist(), "R": R.flatten().tolist(), "t": t.tolist(),
           "marks": {str(i): project(p) for i, p in landmarks.items()}, "samples": samples},
          open("truth.json", "w"))
PY
