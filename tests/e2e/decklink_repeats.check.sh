#!/bin/bash
# Judges decklink_repeats.js from outside. The card's frames.jsonl lists
# every frame the program scheduled with its slot: after the preroll's
# black frames and the first picture, each slot missing between two of the
# first `frames` pictures is one the card filled with the frame before, and
# they are as many as the output counted repeated.
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "decklink_repeats: $*" >&2; failures=$((failures + 1)); }

python3 - <<'PY' || fail "the card's slots against the count"
import json, sys
figures = json.load(open("figures.json"))
slots = sorted(json.loads(l)["slot"] for l in open("out/frames.jsonl") if l.strip())
pictures = slots[figures["preroll"]:][:figures["frames"]]
gaps = sum(b - a - 1 for a, b in zip(pictures, pictures[1:]))
print("decklink_repeats: %d pictures on the card, %d slots left to the frame before; the output counted %d"
      % (len(pictures), gaps, figures["repeated"]))
sys.exit(0 if len(pictures) == figures["frames"] and gaps == figures["repeated"] and gaps > 0 else 1)
PY

[ "$failures" = 0 ]
