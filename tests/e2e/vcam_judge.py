#!/usr/bin/env python3
"""The virtual cameras' judge: reads a camera's frame buffer by its
documented layout (the files "SharedMemory" and "NamedMutex" in
"$XDG_RUNTIME_DIR/kavren/Kavren Video N"; a 24-byte little-endian header
"<IHHfBBBBQ": dataOffset, width, height, framerate, senderActive,
receiverAttached, heartbeat, reserved, frameCounter; then BGR rows), holding
a shared flock on it as every holder does, and feeds a camera itself
through its library's C interface (ctypes) when asked.

    vcam_judge.py WORK LIBRARY_FOLDER

Serves WORK/judge-<n>.req (one request a file) with WORK/judge-<n>.json:
    header N            the header, the heartbeat's steps over 0.5 s, the
                        frame counter's rate over 2 s, the centre pixel
    hold N / peek N / held N
                        takes the buffer and keeps it / reads the held
                        buffer's header / the same, then lets it go
    feed N / unfeed N   scCreateCamera(1280, 720, 25) on libkavren-vcamN.so,
                        kept / scDeleteCamera
    files N             the names in the instance's folder
"""
import ctypes
import fcntl
import glob
import json
import mmap
import os
import struct
import sys
import time

HEADER = "<IHHfBBBBQ"
work, libraries = sys.argv[1], sys.argv[2]
held = {}
cameras = {}


def folder(n):
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "kavren", "Kavren Video %d" % n)


def take(n):
    f = open(os.path.join(folder(n), "SharedMemory"), "rb")
    fcntl.flock(f, fcntl.LOCK_SH)
    return f, mmap.mmap(f.fileno(), 0, prot=mmap.PROT_READ)


def fields(m):
    names = ["dataOffset", "width", "height", "framerate", "senderActive", "receiverAttached", "heartbeat",
             "reserved", "frameCounter"]
    return dict(zip(names, struct.unpack_from(HEADER, m, 0)))


def header(n):
    f, m = take(n)
    try:
        out = fields(m)
        out["size"] = len(m)
        beats, last, start = [], m[14], time.monotonic()
        while time.monotonic() - start < 0.5:
            now = m[14]
            if now != last:
                beats.append([time.monotonic(), (now - last) % 256])
                last = now
            time.sleep(0.001)
        gaps = sorted(1000 * (b[0] - a[0]) for a, b in zip(beats, beats[1:]))
        median = gaps[len(gaps) // 2] if gaps else None
        # A step of more than one after a gap as long as those beats is this
        # reader's own stall (a busy machine), not the sender's: counted apart.
        steps, missed = [beats[0][1]] if beats else [], 0
        for a, b in zip(beats, beats[1:]):
            if b[1] > 1 and median and 1000 * (b[0] - a[0]) >= (b[1] - 0.5) * median:
                missed += 1
            else:
                steps.append(b[1])
        out["beatSteps"] = sorted(set(steps))
        out["beatsMissedByReader"] = missed
        out["beatMedianMs"] = median
        c0, t0 = fields(m)["frameCounter"], time.monotonic()
        time.sleep(2.0)
        c1, t1 = fields(m)["frameCounter"], time.monotonic()
        out["frameRate"] = (c1 - c0) / (t1 - t0)
        w, h, offset = out["width"], out["height"], out["dataOffset"]
        at = offset + ((h // 2) * w + w // 2) * 3
        out["centre"] = list(m[at:at + 3])
        return out
    finally:
        m.close()
        f.close()


def library(n):
    lib = ctypes.CDLL(os.path.join(libraries, "libkavren-vcam%d.so" % n))
    lib.scCreateCamera.restype = ctypes.c_void_p
    lib.scCreateCamera.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_float]
    lib.scDeleteCamera.argtypes = [ctypes.c_void_p]
    return lib


def serve(request):
    action, n = request.split()
    n = int(n)
    if action == "header":
        return header(n)
    if action == "hold":
        held[n] = take(n)
        return fields(held[n][1])
    if action == "peek":
        return fields(held[n][1])
    if action == "held":
        f, m = held.pop(n)
        out = fields(m)
        m.close()
        f.close()
        return out
    if action == "feed":
        lib = library(n)
        camera = lib.scCreateCamera(1280, 720, 25.0)
        if camera:
            cameras[n] = (lib, camera)
        return {"fed": bool(camera)}
    if action == "unfeed":
        lib, camera = cameras.pop(n)
        lib.scDeleteCamera(camera)
        return {"fed": False}
    if action == "files":
        return {"files": sorted(os.listdir(folder(n))) if os.path.isdir(folder(n)) else []}
    raise ValueError("unknown request " + request)


print("judging", flush=True)
while True:
    for path in sorted(glob.glob(os.path.join(work, "judge-*.req"))):
        answer = path[:-4] + ".json"
        with open(path) as f:
            request = f.read().strip()
        os.remove(path)
        try:
            out = serve(request)
        except Exception as e:  # the script shows what went wrong
            out = {"error": "%s: %s" % (type(e).__name__, e)}
        with open(answer + ".tmp", "w") as f:
            json.dump(out, f)
        os.rename(answer + ".tmp", answer)
    time.sleep(0.01)
