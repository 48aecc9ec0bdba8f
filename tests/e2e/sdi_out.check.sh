#!/bin/bash
# Judges sdi_out.js from the card's monitor (out/frames.jsonl, a line per
# completed frame) and the marks the script logged (the frames completed
# when each function ran; frames already scheduled then may come out
# without its data, so "later frames" begin a few frames on):
#   RP188 VITC1 from 10:00:00:00 (plus the slots passed since the set)
#   rising by one a slot of the card; "HELLO WORLD" read by
#   FFmpeg from the CDPs written as a MacCaption file; AFD 9 as 4C 00 00 00
#   00 00 00 00 on line 11 in every later frame; one SCTE-104 splice_request
#   on line 14 (type 1, event 1, pre-roll 4000, break 300, auto return);
#   51/54 01 02 03 on line 13 beside the captions on 12, sent again once
#   after the card dropped its frame; camera 1's
#   tally 00 01 on line 15 every frame; one 51/53 Iris 0.5 command to
#   camera 1 on line 16; the camera's KLV (44/04) passed on; "Привет" read
#   by libzvbi from the OP-47 packets; HDR eotf 3 in Rec.2020.
set -u
FFMPEG=${FFMPEG:-ffmpeg}
python3 - "$FFMPEG" "$(dirname "${BASH_SOURCE[0]}")" <<'PY'
import json, sys

sys.path.insert(0, sys.argv[2])
import sdi_judges

sdi_judges.ffmpeg = sys.argv[1]
failures = []
SETTLE = 8  # frames scheduled ahead of a call

marks = None
for line in open("output.txt", encoding="utf-8", errors="replace"):
    if line.startswith("[log] sdi-marks "):
        marks = json.loads(line[len("[log] sdi-marks "):])
frames = [json.loads(l) for l in open("out/frames.jsonl") if l.strip()]
if marks is None:
    sys.exit("sdi_out: no marks")

def packets(frame, did, sdid):
    return [p for p in frame["packets"] if p["did"] == did and p["sdid"] == sdid]

def count(tc):
    h, m, s, f = (int(x) for x in tc.replace(";", ":").split(":"))
    return ((h * 60 + m) * 60 + s) * 25 + f

# RP188 VITC1: the count starts again at 10:00:00:00 when it is set and
# runs on with the clock, so the first frame made after the set carries
# 10:00:00:00 plus the slots that passed before it was made (on a busy
# machine the next frame may be made a slot or more later); from there on
# one more a slot of the card's clock (a slot the playout left out is one
# the card repeated).
rp188 = [(count(t["timecode"]), f["slot"]) for f in frames[marks["tc"]:] for t in f["timecodes"]
         if t["format"] == "rpv1"]
set_slot = frames[marks["tc"] - 1]["slot"] if 0 < marks["tc"] <= len(frames) else None
set_count = count("10:00:00:00")
start = next((i for i, (c, slot) in enumerate(rp188)
              if set_slot is not None and set_count <= c <= set_count + max(0, slot - set_slot)), None)
if start is None:
    failures.append("no frame from 10:00:00:00 on within the slots since the set (slot %r): %r"
                    % (set_slot, rp188[:12]))
else:
    run = rp188[start:start + 50]
    if len(run) < 25 or any(c - slot != run[0][0] - run[0][1] for c, slot in run):
        failures.append("RP188 does not rise by one a slot (count, slot): %r" % run[:30])

cdps = [bytes(packets(f, 0x61, 0x01)[0]["bytes"]).hex() if packets(f, 0x61, 0x01) else ""
        for f in frames[marks["caption"]:]]  # FFmpeg shows a roll-up line when the next begins
got = sdi_judges.caption_cues([c for c in cdps if c], "captions.mcc", failures, rate=25, rate_name="25")
if not any("HELLO WORLD" in cue for cue in got):
    failures.append("FFmpeg reads the captions as %r" % got)

later = frames[marks["afd"] + SETTLE:]
if not later or any([(p["line"], p["bytes"]) for p in packets(f, 0x41, 0x05)] != [(11, [0x4C, 0, 0, 0, 0, 0, 0, 0])]
                    for f in later):
    failures.append("AFD 9 is not on line 11 of every later frame")

def on_wire(frames):
    """The frames that reached the wire (not the one the card dropped)."""
    return [f for f in frames if f["result"] != "dropped"]

splices = [p for f in on_wire(frames[marks["splice"]:]) for p in packets(f, 0x41, 0x07)]
if len(splices) != 1 or splices[0]["line"] != 14:
    failures.append("want one SCTE-104 packet on line 14: %r" % splices)
else:
    b = bytes(splices[0]["bytes"])
    # Payload descriptor, multiple_operation_message header of 11, one op.
    op = b[1 + 12:]
    op_id, data = int.from_bytes(op[0:2], "big"), op[4:]
    fields = (op_id, data[0], int.from_bytes(data[1:5], "big"), int.from_bytes(data[7:9], "big"),
              int.from_bytes(data[9:11], "big"), data[13])
    if fields != (0x0101, 1, 1, 4000, 300, 1):
        failures.append("splice_request fields (op, type, event, pre-roll, break, auto return): %r" % (fields,))

# The card loses the first frame that carries it (the rig's scripted drop):
# the packet goes out again, once, in a later frame.
sent = [(f["result"] == "dropped", f["slot"], p["line"], p["bytes"], bool(packets(f, 0x61, 0x01)))
        for f in frames[marks["anc"]:] for p in packets(f, 0x51, 0x54)]
if ([s[:1] + s[2:] for s in sent] != [(True, 13, [1, 2, 3], True), (False, 13, [1, 2, 3], True)]
        or sent[0][1] >= sent[1][1]):
    failures.append("51/54 should go out on line 13 beside the captions, and again once after its frame was "
                    "dropped: %r" % sent)

tally = frames[marks["tally"] + SETTLE:]
if not tally or any([(p["line"], p["bytes"]) for p in packets(f, 0x51, 0x52)] != [(15, [0, 1])] for f in tally):
    failures.append("camera 1's tally is not 00 01 on line 15 of every later frame")

iris = [p for f in on_wire(frames[marks["iris"]:]) for p in packets(f, 0x51, 0x53)]
# Camera 1, 6 bytes, command 0, lens 0.3, fixed point, assign, 0.5 = 0x0400, padding.
if [(p["line"], p["bytes"]) for p in iris] != [(16, [1, 6, 0, 0, 0, 3, 128, 0, 0, 4, 0, 0])]:
    failures.append("want one Iris 0.5 command to camera 1 on line 16: %r" % iris)

# The camera's KLV, one a camera frame: the card and the camera keep their
# own clocks, so a frame now and then brings none and the next two.
window = frames[marks["tc"]:marks["tc"] + 50]
klv = [p["bytes"] for f in window for p in packets(f, 0x44, 0x04)]
if len(klv) < len(window) - 2 or any(b != [6, 14, 43, 52, 1, 1, 1, 1, 2, 3] for b in klv):
    failures.append("the camera's KLV is not passed on: %d packets in %d frames" % (len(klv), len(window)))

sdps = [bytes(packets(f, 0x43, 0x02)[0]["bytes"]).hex() if packets(f, 0x43, 0x02) else ""
        for f in frames[marks["teletext"]:]]
got = sdi_judges.teletext_texts(sdps, "teletext.ts", 888, failures)
if not any("\u041f\u0440\u0438\u0432\u0435\u0442" in text.split("\n") for text in got):
    failures.append("libzvbi reads the subtitles as %r" % got)

hdr = [f["hdr"] for f in frames[marks["hdr"] + SETTLE:]]
if not hdr or any(h is None or h.get("eotf") != 3 or h.get("colorspace") != "Rec.2020" for h in hdr):
    failures.append("HDR is not HLG in Rec.2020: %r" % hdr[-1:])

for f in failures:
    print("sdi_out:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
