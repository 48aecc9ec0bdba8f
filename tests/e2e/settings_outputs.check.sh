#!/bin/bash
# The files of settings_outputs.js: the levels kept, a cancelled window that
# left settings.json as it was, Output 2's SRT stream at the peer holding
# H.264, the passphrase sealed and never written in the clear, and External
# 1 at the streaming profile's size.
set -u
fail() { echo "$1"; exit 1; }

jq -e '.display.fullscreen[0] | .display == "2" and .blackLevel == 16 and .whiteLevel == 235' levels.json >/dev/null ||
    fail "the kept levels: $(jq -c '.display.fullscreen[0]' levels.json)"
cmp -s before-cancel.json after-cancel.json || fail "Cancel of the window after the dialog's OK changed settings.json"

# The recording may hold the programme more than once (one per connection).
codecs=$("$FFPROBE" -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 peers/srt.ts | sort -u | xargs)
[ "$codecs" = h264 ] || fail "the peer's recording holds video \"$codecs\", not h264"

jq -e '.outputs.slots[2].srtSettings.passphrase | startswith("kvnseal1:")' srt.json >/dev/null ||
    fail "the passphrase is not sealed"
for file in srt.json external.json output.txt errors.txt data/logs/kavren.log; do
    [ -f "$file" ] && grep -q 'e2e-Pass-42' "$file" && fail "$file holds the passphrase in the clear"
done

jq -e '.external.outputs[0] | .size == "854x480" and .device == "fake:1" and .renderer' external.json >/dev/null ||
    fail "External 1: $(jq -c '.external.outputs[0]' external.json)"
echo "settings outputs as expected"
