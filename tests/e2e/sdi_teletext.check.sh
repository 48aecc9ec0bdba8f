#!/bin/bash
# Judges sdi_teletext.js after the run with libzvbi's teletext decoder
# through FFmpeg: the output's SDPs, their teletext packets wrapped into a
# DVB teletext transport stream (EN 300 472: bit-reversed data units in
# private stream PES packets, page 888 in the PMT's teletext descriptor),
# read back as the subtitle text the script sent.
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

for name, text in (("cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440"), ("latin", "Hello Kavren")):
    got = sdi_judges.teletext_texts(logged("sdi-sdps-" + name), name + ".ts", 888, failures)
    if not got or any(t != text for t in got):
        failures.append("%s: libzvbi reads the page as %r, not %r" % (name, got, text))

for f in failures:
    print("sdi_teletext:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
