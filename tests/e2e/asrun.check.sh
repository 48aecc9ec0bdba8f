#!/bin/bash
# Judges asrun.js after the run: the "[asrun]" lines, the daily CSV (python3's
# csv module; owner-only, its folder too) with the same events as the event list, the EDL's events and
# record-in timecodes against the cuts the CSV implies, the FCPXML against
# the subset DTD (xmllint), and the marker banner's yellow on the Output
# monitor only (ffmpeg pixels of the window snapshots).
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
fail() { echo "asrun: $*" >&2; failures=$((failures + 1)); }

for text in "Program 1 Red Cam | Cut" "Program 2 Green Cam | Cut" "Program 3 Blue Cam | Fade" \
            "Overlay 1 In 1 Red Cam" "Fade To Black On" "Fade To Black Off" "Marker" "| intro"; do
    grep -a '^\[asrun\] ' output.txt | grep -qF -- "$text" || fail "no [asrun] line with '$text'"
done
edl=$(grep -a '^\[asrun\] exported ' output.txt | grep '\.edl$' | head -1 | sed 's/^\[asrun\] exported //')
case "$edl" in
/*/exports/show.edl) ;;
*) fail "the EDL export printed '$edl'" ;;
esac

# Owner-only like the rest of the data folder.
[ "$(stat -c %a data/asrun)" = 700 ] || fail "the asrun folder is $(stat -c %a data/asrun), not 700"
for csv in data/asrun/asrun-*.csv; do
    [ "$(stat -c %a "$csv")" = 600 ] || fail "$csv is $(stat -c %a "$csv"), not 600"
done

python3 - "$edl" <<'PY' || fail "the CSV and the EDL disagree"
import csv, glob, re, sys
# One file per local day: a run across midnight has two.
rows = []
for name in sorted(glob.glob("data/asrun/asrun-*.csv")):
    with open(name, newline="", encoding="utf-8") as f:
        rows += list(csv.DictReader(f))
assert rows and list(rows[0].keys())[:4] == ["Date", "Time", "Timecode", "Event"], rows[:1]
events = [r["Event"] for r in rows]
for wanted in ["Session Started", "Program", "Overlay 1 In", "Fade To Black On", "Fade To Black Off", "Marker"]:
    assert wanted in events, (wanted, events)
# The same events with the same timecodes as the lines on standard output, in order.
printed = [l for l in open("output.txt", encoding="utf-8", errors="replace").read().splitlines()
           if l.startswith("[asrun] ") and not l.startswith("[asrun] exported ")]
assert len(printed) == len(rows), (len(printed), len(rows))
for line, r in zip(printed, rows):
    assert line.startswith("[asrun] %s %s " % (r["Timecode"], r["Event"])), (line, r)
marker = [r for r in rows if r["Event"] == "Marker"][-1]
assert marker["Details"] == "intro", marker
# The cuts as the log derives them: program and fade-to-black rows, in time
# order, change what is on air; a change in the same frame replaces the cut.
session = [i for i, r in enumerate(rows) if r["Event"] == "Session Started"][-1]
timed = sorted(rows[session:], key=lambda r: (r["Date"], r["Time"]))
key, black, starts = "", False, ["00:00:00:00"]
for r in timed:
    before = "" if black else key
    if r["Event"] == "Program":
        key = "" if r["Input"] == "(none)" else r["Input"]
    elif r["Event"].startswith("Fade To Black"):
        black = r["Event"].endswith("On")
    if ("" if black else key) == before or r["Timecode"] == "00:00:00:00":
        continue
    if starts[-1] == r["Timecode"]:
        starts.pop()
    starts.append(r["Timecode"])
edl = open(sys.argv[1], encoding="utf-8").read().splitlines()
record_in = {}
for line in edl:
    m = re.match(r"^(\d{3})\s", line)
    if m:
        record_in.setdefault(m.group(1), line.split()[-2])
got = [record_in[k] for k in sorted(record_in)]
assert got == starts, ("EDL", got, "CSV", starts)
print("asrun: %d events in the CSV, %d cuts in the EDL" % (len(rows), len(got)))
PY

xmllint --noout --dtdvalid "$here/../production/data/fcpxml-1.9-subset.dtd" exports/show.fcpxml 2>xmllint.err ||
    fail "the FCPXML is not valid: $(head -3 xmllint.err)"

# Pixels near the marker's yellow (#F2C230) in the top quarter of a view.
yellow() {
    local png=$1 x=$2 y=$3 w=$4 h=$5
    "$FFMPEG" -nostdin -v error -i "$png" -vf "format=rgb24,crop=$w:$((h / 4)):$x:$y" -frames:v 1 -f rawvideo - |
        od -An -tu1 -v | tr -s ' \n' '\n' | grep -v '^$' | paste - - - |
        awk '$1 >= 200 && $2 >= 160 && $2 <= 225 && $3 <= 110 { n++ } END { print n + 0 }'
}
read -r _ _ png preview output < <(grep -a '^\[log\] marker-views ' output.txt | tail -1)
if [ -z "${output:-}" ]; then
    fail "no marker views logged"
else
    IFS=, read -r px py pw ph <<<"$preview"
    IFS=, read -r ox oy ow oh <<<"$output"
    [ "$(yellow "$png" "$ox" "$oy" "$ow" "$oh")" -ge 20 ] || fail "no marker banner on the Output monitor"
    [ "$(yellow "$png" "$px" "$py" "$pw" "$ph")" -eq 0 ] || fail "a marker banner on the Preview monitor"
    [ "$(yellow after.png "$ox" "$oy" "$ow" "$oh")" -eq 0 ] || fail "the marker banner stayed after 2 s"
fi
exit $((failures > 0))
