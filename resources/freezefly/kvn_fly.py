"""The replay's fly-through worker: camera calibrations and fly-through videos.

Kavren runs it as "python3 -u kvn_fly.py" and speaks one JSON object per
line: commands ("cmd") on standard input, events ("event") on standard
output; everything else it prints goes to standard error. It says "hello"
first, loads what it needs on "warmup" and answers "ready" (or "missing"
with the packages it lacks, then exits), and ends on "quit" or at the end
of its input.

Engines: "3D" flies a virtual camera from each calibrated camera to the
next, interpolating its intrinsics, orientation and position, and warps
the frozen pictures through the court plane (Z = 0) into it. "AI" with the
provider "Dummy" dissolves from each camera's frozen picture to the next;
other AI providers need torch and transformers.
"""

import json
import math
import sys
import traceback

FPS_RANGE = (10, 120)
SECONDS_RANGE = (0.5, 20.0)
AI_PACKAGES = ("torch", "transformers")

np = None
cv2 = None


def emit(**event):
    sys.stdout.write(json.dumps(event, separators=(",", ":")) + "\n")
    sys.stdout.flush()


def missing_of(modules):
    """The names of `modules` that do not import."""
    lacking = []
    for name in modules:
        try:
            __import__(name)
        except Exception:  # an installed package that fails to load is missing too
            lacking.append(name)
    return lacking


def warmup():
    global np, cv2
    lacking = missing_of(("numpy", "cv2"))
    if lacking:
        emit(event="missing", packages=["opencv-python-headless" if n == "cv2" else n for n in lacking])
        return False
    import numpy
    import cv2 as opencv
    np, cv2 = numpy, opencv
    cv2.setNumThreads(1)
    emit(event="ready", device="CPU, OpenCV " + cv2.__version__)
    return True


# --- Calibration -----------------------------------------------------------

def pose_fit(world, image, f, width, height):
    """The best pose for focal length f: (rms, K, rvec, tvec), or None."""
    K = np.array([[f, 0, width / 2.0], [0, f, height / 2.0], [0, 0, 1]], dtype=np.float64)
    try:
        ok, rvec, tvec = cv2.solvePnP(world, image, K, None, flags=cv2.SOLVEPNP_SQPNP)
        if not ok:
            return None
        rvec, tvec = cv2.solvePnPRefineLM(world, image, K, None, rvec, tvec)
    except cv2.error:
        return None
    projected, _ = cv2.projectPoints(world, rvec, tvec, K, None)
    rms = float(np.sqrt(np.mean(np.sum((projected.reshape(-1, 2) - image) ** 2, axis=1))))
    return rms, K, rvec, tvec


def calibrate(request):
    points = np.array(request["points"], dtype=np.float64).reshape(-1, 5)
    width, height = (int(v) for v in request["size"])
    if len(points) < 6:
        raise ValueError("a calibration needs at least 6 points, got %d" % len(points))
    world = points[:, :3].copy()
    image = points[:, 3:5].copy()
    # One view, principal point in the middle, square pixels: only the focal
    # length is free. The pose is solved for each focal length on a wide
    # logarithmic grid and the best one narrowed down; unlike a solve of all
    # unknowns at once this does not fall into a wrong minimum when a point
    # lies off the floor and the marks are a pixel off.
    def rms_of(f):
        fit = pose_fit(world, image, f, width, height)
        return fit[0] if fit else float("inf")
    grid = np.geomspace(0.2 * width, 8.0 * width, 81)
    errors = [rms_of(f) for f in grid]
    best = int(np.argmin(errors))
    if not math.isfinite(errors[best]):
        raise ValueError("the points do not give a camera")
    low, high = grid[max(best - 1, 0)], grid[min(best + 1, len(grid) - 1)]
    ratio = (math.sqrt(5) - 1) / 2
    a, b = high - ratio * (high - low), low + ratio * (high - low)
    fa, fb = rms_of(a), rms_of(b)
    for _ in range(40):
        if fa < fb:
            high, b, fb = b, a, fa
            a = high - ratio * (high - low)
            fa = rms_of(a)
        else:
            low, a, fa = a, b, fb
            b = low + ratio * (high - low)
            fb = rms_of(b)
    _, K, rvec, tvec = pose_fit(world, image, (low + high) / 2, width, height)
    R, _ = cv2.Rodrigues(rvec)
    projected, _ = cv2.projectPoints(world, rvec, tvec, K, None)
    per_point = np.linalg.norm(projected.reshape(-1, 2) - image, axis=1)
    emit(event="calibrated", id=request["id"], K=K.flatten().tolist(), R=R.flatten().tolist(),
         t=tvec.flatten().tolist(), error=float(np.sqrt(np.mean(per_point ** 2))),
         hfov=math.degrees(2 * math.atan(width / (2 * K[0, 0]))), perPoint=per_point.tolist())


# --- Rendering -------------------------------------------------------------

def frozen_picture(camera, freeze):
    """The camera clip's picture nearest the freeze time, in full range (a clip's
    pictures say their range and matrix, which the decoder follows)."""
    times = camera.get("times") or []
    index = min(range(len(times)), key=lambda i: abs(times[i] - freeze)) if times else 0
    clip = cv2.VideoCapture(camera["video"])
    picture = None
    for _ in range(index + 1):
        ok, frame = clip.read()
        if not ok:
            break
        picture = frame
    clip.release()
    if picture is None:
        raise ValueError("camera %s: no picture in %s" % (camera.get("slot"), camera.get("video")))
    return picture


def plane_homography(K, R, t):
    """Court plane (X, Y, 0) to picture pixels."""
    return K @ np.column_stack((R[:, 0], R[:, 1], t))


def camera_pose(calibration):
    K = np.array(calibration["K"], dtype=np.float64).reshape(3, 3)
    R = np.array(calibration["R"], dtype=np.float64).reshape(3, 3)
    t = np.array(calibration["t"], dtype=np.float64).reshape(3)
    return K, R, t


def between(a, b, s):
    """The virtual camera a fraction `s` of the way from pose a to pose b."""
    (Ka, Ra, ta), (Kb, Rb, tb) = a, b
    turn, _ = cv2.Rodrigues(Rb @ Ra.T)
    R = cv2.Rodrigues(turn * s)[0] @ Ra
    centre = (1 - s) * (-Ra.T @ ta) + s * (-Rb.T @ tb)
    return (1 - s) * Ka + s * Kb, R, -R @ centre


def render(request, progress):
    seconds, fps = float(request["seconds"]), float(request["fps"])
    if not FPS_RANGE[0] <= fps <= FPS_RANGE[1]:
        raise ValueError("fps must lie between %d and %d, not %g" % (FPS_RANGE[0], FPS_RANGE[1], fps))
    if not SECONDS_RANGE[0] <= seconds <= SECONDS_RANGE[1]:
        raise ValueError("seconds must lie between %g and %g, not %g" % (SECONDS_RANGE[0], SECONDS_RANGE[1], seconds))
    cameras = request.get("cameras") or []
    if len(cameras) < 2:
        raise ValueError("a fly-through needs two cameras, got %d" % len(cameras))
    engine = request.get("engine", "3D")
    if engine == "AI" and request.get("provider", "Dummy") != "Dummy":
        lacking = missing_of(AI_PACKAGES)
        if lacking:
            return lacking
        raise ValueError("the AI provider %s is not available here" % request.get("provider"))
    if engine != "AI":
        for camera in cameras:
            if "calibration" not in camera:
                raise ValueError("camera %s is not calibrated" % camera.get("slot"))
    pictures = [frozen_picture(camera, float(request.get("freeze", 0))) for camera in cameras]
    height, width = pictures[0].shape[:2]
    pictures = [cv2.resize(p, (width, height)) if p.shape[:2] != (height, width) else p for p in pictures]
    poses = [camera_pose(camera["calibration"]) for camera in cameras] if engine != "AI" else None
    homographies = [plane_homography(*pose) for pose in poses] if poses else None

    frames = max(2, int(round(seconds * fps)))
    writer = cv2.VideoWriter(request["out"], cv2.VideoWriter_fourcc(*"MJPG"), fps, (width, height))
    if not writer.isOpened():
        raise ValueError("cannot write " + request["out"])
    legs = len(pictures) - 1
    reported = -1
    for n in range(frames):
        position = n / (frames - 1) * legs
        leg = min(int(position), legs - 1)
        s = position - leg
        a, b = pictures[leg], pictures[leg + 1]
        if poses:
            virtual = plane_homography(*between(poses[leg], poses[leg + 1], s))
            a = cv2.warpPerspective(a, virtual @ np.linalg.inv(homographies[leg]), (width, height))
            b = cv2.warpPerspective(b, virtual @ np.linalg.inv(homographies[leg + 1]), (width, height))
        writer.write(cv2.addWeighted(a, 1 - s, b, s, 0))
        pct = int(100 * (n + 1) / frames)
        if pct // 10 != reported // 10:
            reported = pct
            progress(pct)
    writer.release()
    emit(event="done", id=request["id"], out=request["out"])
    return None


# --- The loop --------------------------------------------------------------

def serve():
    emit(event="hello")
    loaded = False
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            request = json.loads(line)
        except ValueError:
            sys.stderr.write("not a command: %s\n" % line[:200])
            continue
        command = request.get("cmd")
        if command == "quit":
            return
        if command == "warmup":
            if not warmup():
                return
            loaded = True
            continue
        ident = request.get("id", 0)
        try:
            if not loaded:
                if not warmup():
                    return
                loaded = True
            if command == "calibrate":
                calibrate(request)
            elif command == "render":
                lacking = render(request, lambda pct: emit(event="progress", id=ident, pct=pct))
                if lacking:
                    emit(event="missing", packages=lacking)
                    return
            else:
                emit(event="error", id=ident, message="unknown command: %s" % command)
        except Exception as failure:  # every failure of a request is its error reply
            emit(event="error", id=ident, message=str(failure), trace=traceback.format_exc())


if __name__ == "__main__":
    serve()
