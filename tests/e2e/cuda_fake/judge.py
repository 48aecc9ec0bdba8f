# The judges of the CUDA e2e scripts, outside the program:
#   judge.py bars <mp4>             a frame a second in shows the Output's colour bars
#   judge.py counts <log> <rule>... the stand-in driver's counts (name op number)
#   judge.py warnings <log> <n>     kavren.log holds the fill warning n times and
#                                   no other CUDA warning
import re, subprocess, sys

FFMPEG = __import__("os").environ.get("FFMPEG", "ffmpeg")
FILL = "GPU: capture textures cannot be copied with CUDA, NVENC gets read-back frames"
# Bar centres on row 100 of 640 x 360 (the bars' weights of sources/colour_bars.cpp).
BARS = [(121, (0xBF, 0xBF, 0xBF)), (188, (0xBF, 0xBF, 0x00)), (254, (0x00, 0xBF, 0xBF)), (320, (0x00, 0xBF, 0x00)),
        (386, (0xBF, 0x00, 0xBF)), (452, (0xBF, 0x00, 0x00)), (518, (0x00, 0x00, 0xBF)), (40, (0x66, 0x66, 0x66))]
TOLERANCE = 16


def bars(path):
    run = subprocess.run([FFMPEG, "-nostdin", "-v", "error", "-ss", "1", "-i", path, "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True)
    if run.returncode != 0 or len(run.stdout) != 640 * 360 * 3:
        return ["%s: no 640x360 frame at 1 s (%s)" % (path, run.stderr.decode(errors="replace").strip())]
    failures = []
    for x, want in BARS:
        at = (100 * 640 + x) * 3
        got = tuple(run.stdout[at:at + 3])
        if any(abs(g - w) > TOLERANCE for g, w in zip(got, want)):
            failures.append("%s: pixel %d,100 is %s, not %s" % (path, x, got, want))
    return failures


def counts(path, rules):
    values = {}
    try:
        for line in open(path):
            name, _, number = line.rstrip("\n").rpartition(" ")
            values[name] = int(number)
    except OSError as e:
        return ["no counts from the stand-in driver: %s" % e]
    failures = []
    for rule in rules:
        name, op, number = re.match(r"(.+?)(>=|<=|==)(\d+)$", rule).groups()
        have, number = values.get(name, 0), int(number)
        if not {">=": have >= number, "<=": have <= number, "==": have == number}[op]:
            failures.append("%s is %d, not %s %d" % (name, have, op, number))
    return failures


def warnings(path, fills):
    lines = [l.strip() for l in open(path, errors="replace") if "CUDA" in l]
    failures = []
    if sum(FILL in l for l in lines) != fills:
        failures.append("%d fill warnings, not %d" % (sum(FILL in l for l in lines), fills))
    others = [l for l in lines if FILL not in l]
    if others:
        failures.append("other CUDA lines: %r" % others)
    return failures


kind, args = sys.argv[1], sys.argv[2:]
found = {"bars": lambda: bars(args[0]), "counts": lambda: counts(args[0], args[1:]),
         "warnings": lambda: warnings(args[0], int(args[1]))}[kind]()
for f in found:
    print("cuda judge:", f, file=sys.stderr)
sys.exit(1 if found else 0)
