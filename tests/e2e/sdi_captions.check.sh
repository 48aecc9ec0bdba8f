#!/bin/bash
# Judges sdi_captions.js after the run with FFmpeg's MacCaption demuxer and
# CEA-608 decoder: the output's CDPs, written as a MacCaption file, read as
# the roll-up lines FFmpeg shows (a roll-up line when the next one begins);
# the hand-made file reads as the same screens as the program's decoder gave.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
python3 - "$FFMPEG" <<'PY'
import json, re, subprocess, sys

ffmpeg = sys.argv[1]
failures = []

def logged(tag):
    for line in open("output.txt", encoding="utf-8", errors="replace"):
        if line.startswith("[log] " + tag + " "):
            return json.loads(line[len("[log] " + tag + " "):])
    failures.append("no [log] " + tag + " line")
    return []

def cues(path):
    run = subprocess.run([ffmpeg, "-nostdin", "-v", "error", "-i", path, "-f", "srt", "-"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        failures.append("%s: ffmpeg failed: %s" % (path, run.stderr.strip()))
        return []
    texts = []
    for block in re.split(r"\r?\n\r?\n", run.stdout.strip()):
        lines = block.replace("\r", "").split("\n")[2:]  # number, times, text
        text = re.sub(r"<[^>]*>|\{[^}]*\}", "", "\n".join(lines))
        if text:
            texts.append(text)
    return texts

# The output's CDPs, one frame a line. This FFmpeg reads only ':' before the
# frames, so the drop-frame rate is named in the header alone.
cdps = logged("sdi-cdps")
with open("output.mcc", "w") as f:
    f.write("File Format=MacCaption_MCC V1.0\n\nTime Code Rate=30DF\n\n")
    for i, hexText in enumerate(cdps):
        data = bytes.fromhex(hexText)
        s, frame = divmod(i, 30)
        f.write("%02d:%02d:%02d:%02d\t6101%02X%s\n" % (s // 3600, s // 60 % 60, s % 60, frame, len(data), data.hex().upper()))
got = cues("output.mcc")
if got != ["Hello Kavren", "Hello Kavren\nSecond line"]:
    failures.append("the output's captions read as %r" % got)

screens = logged("sdi-fixture-screens")
got = cues("fixture.mcc")
if sorted(got) != sorted(screens) or len(got) != 5:
    failures.append("the hand-made file reads as %r in FFmpeg and as %r in the program" % (got, screens))

for f in failures:
    print("sdi_captions:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
