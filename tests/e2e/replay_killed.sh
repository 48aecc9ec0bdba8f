#!/bin/bash
# The replay recording of a program killed with SIGKILL, then started again
# on the same session folder (kavren <program> in <work>). After the kill
# every index record lies inside its data file and decodes (ffmpeg); the
# second run appends (the first picture's time stays, the records grow) and
# its lookups of 100 random times return the picture at or before each time
# (the first one before the recording), checked against the index on disk.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
FFMPEG=${FFMPEG:-ffmpeg}
rm -rf "$work"
mkdir -p "$work"
. "$here/killed_take.sh"
"$FFMPEG" -nostdin -v error -f lavfi -i "testsrc2=s=640x360:r=25:d=3" -c:v libx264 -preset ultrafast \
    -pix_fmt yuv420p -g 25 "$work/pattern.mkv" || { echo "no test pattern"; exit 1; }
failures=0
fail() { echo "replay_killed: $*" >&2; failures=$((failures + 1)); }

# Every record of camera <n>'s index: inside the data, later than the one
# before; the packets it names, one after another, decode to as many pictures.
judge_index() {
    local n=$1 facts
    facts=$(python3 - "$work/data/session/cam$n.mjpg" "$work/data/session/cam$n.idx" "$work/cam$n-packets.mjpg" <<'PY'
import os, struct, sys
data, index, packets = sys.argv[1:4]
raw = open(index, "rb").read()
records = [struct.unpack_from("<dqII", raw, i) for i in range(0, len(raw) - len(raw) % 24, 24)]
size = os.path.getsize(data)
outside = sum(1 for t, o, n, r in records if o + n > size)
order = sum(1 for a, b in zip(records, records[1:]) if not b[0] > a[0])
with open(data, "rb") as source, open(packets, "wb") as out:
    for t, o, n, r in records:
        if o + n <= size:
            source.seek(o)
            out.write(source.read(n))
print(len(records), outside, order, repr(records[0][0]) if records else 0)
PY
)
    read -r records outside order first <<<"$facts"
    [ "$outside" = 0 ] || fail "cam$n: $outside records point past the data"
    [ "$order" = 0 ] || fail "cam$n: $order records out of time order"
    local decoded
    decoded=$("$FFMPEG" -nostdin -v error -f mjpeg -i "$work/cam$n-packets.mjpg" -f framecrc - 2>"$work/cam$n-decode.txt" |
        grep -c '^0,')
    [ -s "$work/cam$n-decode.txt" ] && fail "cam$n: decoding reports $(head -c 300 "$work/cam$n-decode.txt")"
    [ "$decoded" = "$records" ] || fail "cam$n: $decoded of $records records decode"
    echo "cam$n: $records records, $decoded decode, first at $first"
    eval "records_$n=$records first_$n=$first"
}

echo '{"records": 0}' >"$work/run.json"
kill_take "$kavren" "$work" "$here/replay_killed/record.js" 1 || exit 1
mv "$work/output.txt" "$work/first-output.txt"
judge_index 1
judge_index 2
killed_records=$records_1 killed_first=$first_1

printf '{"records": %d, "lookups": true}' "$killed_records" >"$work/run.json"
kill_take "$kavren" "$work" "$here/replay_killed/record.js" 1 || exit 1
judge_index 1
judge_index 2
[ "$first_1" = "$killed_first" ] || fail "the first picture moved from $killed_first to $first_1"
[ "$records_1" -gt "$killed_records" ] || fail "the second run did not append ($killed_records, then $records_1)"

grep '^\[log\] lookups ' "$work/output.txt" | head -1 | sed 's/^\[log\] lookups //' >"$work/lookups.json"
python3 - "$work/data/session/cam1.idx" "$work/lookups.json" <<'PY' || fail "lookups"
import json, struct, sys
raw = open(sys.argv[1], "rb").read()
times = [struct.unpack_from("<d", raw, i)[0] for i in range(0, len(raw) - len(raw) % 24, 24)]
asked = json.load(open(sys.argv[2]))
wrong = 0
for t, found in zip(asked["times"], asked["found"]):
    before = [x for x in times if x <= t]
    want = before[-1] if before else times[0]
    if found is None or found["time"] != want:
        wrong += 1
        print("lookup of %r found %r, the index says %r" % (t, found, want), file=sys.stderr)
print("%d lookups, %d wrong" % (len(asked["times"]), wrong))
sys.exit(1 if wrong or len(asked["times"]) != 100 else 0)
PY
[ "$failures" = 0 ] && echo "killed replay recording ok"
exit $((failures > 0))
