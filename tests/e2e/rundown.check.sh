#!/bin/bash
# Judges rundown.js after the run: the export against the checked-in file
# byte for byte and read back by python3's csv module (twelve columns, the
# fixture's cells), and the "rundown" member of /api/kavren equal to
# /rundown/state apart from "now" (jq), with the bad name replaced.
set -u
cd "${WORK:-.}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
fail() { echo "rundown: $*" >&2; failures=$((failures + 1)); }

cmp -s export.csv "$here/rundown/expected_export.csv" ||
    fail "the export differs from rundown/expected_export.csv: $(cmp export.csv "$here/rundown/expected_export.csv" 2>&1)"
python3 - <<'PY' || fail "python3's csv module reads another export"
import csv
with open("export.csv", newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["Name", "Duration", "Input", "Transition", "Transition Duration", "Overlay", "Overlay Input",
                   "Overlay Out", "Auto Advance", "Colour", "Notes", "Steps"], rows[0]
assert all(len(r) == 12 for r in rows), [len(r) for r in rows]
assert [r[0] for r in rows[1:]] == ["Opening", "Interview", "Close"], rows
assert rows[1][10] == "Welcome;\r\nfirst line", repr(rows[1][10])
assert rows[2][10] == 'Guest: "Ada"' and rows[2][11] == "PreviewInput|Cam C||0\nPreviewInput|Cam A||1500", rows[2]
assert rows[3][1:5] == ["01:30", "Cam C", "Fade", "250"], rows[3]
print("rundown: export of %d segments read back" % (len(rows) - 1))
PY

read -r _ _ state whole < <(grep -a '^\[log\] compare-states ' output.txt | tail -1)
if [ -z "${whole:-}" ]; then
    fail "no states to compare were logged"
else
    a=$(jq -S 'del(.now)' "$state") || fail "/rundown/state is not JSON"
    b=$(jq -S '.rundown | del(.now)' "$whole") || fail "/api/kavren is not JSON"
    [ -n "$a" ] && [ "$a" = "$b" ] || fail "the rundown member of /api/kavren differs from /rundown/state: $(diff <(echo "$a") <(echo "$b") | head -5)"
    [ "$(jq -r '.segments[0].name' "$state")" = $'Caf\uFFFD\uFFFD' ] ||
        fail "the bad name reads $(jq '.segments[0].name' "$state")"
fi
exit $((failures > 0))
