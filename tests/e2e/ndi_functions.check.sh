#!/bin/bash
# Judges ndi_functions.js from outside the program: the one VISCA datagram
# the camera got has the VISCA-over-IP header (payload type 0x0100, length
# 9, a sequence number) before the pan-left bytes at speed 0.5; the input
# recording is a file ffprobe reads, with pictures; the strict runtime
# logged no fault.
set -u
cd "${WORK:-.}"
FFPROBE=${FFPROBE:-ffprobe}
failures=0
fail() { echo "ndi_functions: $*" >&2; failures=$((failures + 1)); }

python3 - <<'PY' || fail "the VISCA datagrams: $(cat visca.log 2>&1)"
import sys
lines = [l.strip() for l in open("visca.log") if l.strip()]
if len(lines) != 1:
    sys.exit("want one datagram, got %d" % len(lines))
data = bytes.fromhex(lines[0])
if data[0:2] != b"\x01\x00" or int.from_bytes(data[2:4], "big") != 9 or len(data) != 8 + 9:
    sys.exit("no VISCA-over-IP header: " + lines[0])
if data[8:] != bytes.fromhex("810106010d0b0103ff"):
    sys.exit("not pan left at 0.5: " + data[8:].hex())
PY

shopt -s nullglob
files=(inrec/*.mkv)
[ "${#files[@]}" = 1 ] || { fail "want one recording in inrec/: $(ls inrec 2>&1)"; files=(); }
for file in "${files[@]}"; do
    frames=$("$FFPROBE" -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of default=nw=1:nk=1 "$file")
    [ "${frames:-0}" -gt 25 ] 2>/dev/null || fail "$file has '${frames}' pictures"
done
if [ -s netsim/faults.log ]; then
    fail "the strict runtime found faults: $(cat netsim/faults.log)"
fi
[ "$failures" = 0 ]
