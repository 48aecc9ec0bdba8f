#!/bin/bash
# Judges sdi_captions.js after the run with FFmpeg's MacCaption demuxer and
# CEA-608 decoder: the output's CDPs, written as a MacCaption file, read as
# the roll-up lines FFmpeg shows (a roll-up line when the next one begins);
# the hand-made file reads as the same screens as the program's decoder gave.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
python3 - "$FFMPEG" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import json, sys

sys.path.insert(0, sys.argv[2])
import sdi_judges

sdi_judges.ffmpeg = sys.argv[1]
failures = []

def logged(tag):
    for line in open("output.txt", encoding="utf-8", errors="replace"):
        if line.startswith("[log] " + tag + " "):
            return json.loads(line[len("[log] " + tag + " "):])
    failures.append("no [log] " + tag + " line")
    return []

# The output's CDPs, one frame a line. This FFmpeg reads only ':' before the
# frames, so the drop-frame rate is named in the header alone.
got = sdi_judges.caption_cues(logged("sdi-cdps"), "output.mcc", failures)
if got != ["Hello Kavren", "Hello Kavren\nSecond line"]:
    failures.append("the output's captions read as %r" % got)

screens = logged("sdi-fixture-screens")
got = sdi_judges.cues("fixture.mcc", failures)
if sorted(got) != sorted(screens) or len(got) != 5:
    failures.append("the hand-made file reads as %r in FFmpeg and as %r in the program" % (got, screens))

for f in failures:
    print("sdi_captions:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
