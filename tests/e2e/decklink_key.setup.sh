#!/bin/bash
# For decklink_key.js: ffmpeg's green fill and a luma key (white on the left
# half beside black on the right, uyvy422: video-range 235 and 16) at
# 1920x1080, the same key at 1280x720, and a rig of 1080p25 cards in
# WORK/rig.json (the program's KVN_DECKLINK_SIM): two channels of one card
# as fill and key with clocks and a skew of their own, a pair whose key
# loses its signal for a while, keys of another rate and size, a free fill
# channel and a busy card.
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
ff() { "$FFMPEG" -nostdin -v error -y "$@"; }
yuv="scale=out_color_matrix=bt709:out_range=tv,format=uyvy422"
ff -f lavfi -i "color=green:s=1920x1080" -frames:v 1 -vf "$yuv" -f rawvideo fill.2vuy
ff -f lavfi -i "color=white:s=960x1080" -f lavfi -i "color=black:s=960x1080" \
    -filter_complex "[0][1]hstack,$yuv" -frames:v 1 -f rawvideo key.2vuy
ff -f lavfi -i "color=white:s=640x720" -f lavfi -i "color=black:s=640x720" \
    -filter_complex "[0][1]hstack,$yuv" -frames:v 1 -f rawvideo key720.2vuy

p25='{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}'
p50='{"name": "1080p50", "width": 1920, "height": 1080, "rate": "50"}'
hd25='{"name": "720p25", "width": 1280, "height": 720, "rate": "25"}'
# card <name> <model> <sub-device> <sub-devices> <modes> <signal> [extra members]
card() {
    echo "{\"name\": \"$1\", \"model\": \"$2\", \"subDevice\": $3, \"subDevices\": $4, \"capture\": true,
           \"playback\": false, \"formatDetection\": true, \"audioChannels\": 2, \"modes\": [$5], \"signal\": $6${7:+, $7}}"
}
sig() { echo "{\"mode\": \"$1\", \"pixelFormat\": \"2vuy\", \"video\": \"$2\"${3:+, $3}}"; }
fill="$(sig 1080p25 fill.2vuy '"clockOffsetUs": 1000000')"
key="$(sig 1080p25 key.2vuy '"clockOffsetUs": 4200000, "skewUs": 2500')"
lost="$(sig 1080p25 key.2vuy '"clockOffsetUs": 300000, "skewUs": 2500, "timeline": [{"at": 2.5, "signal": false}, {"at": 6, "signal": true}]')"
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  $(card "Duo (1)" "DeckLink Duo 2" 0 2 "$p25" "$fill"),
  $(card "Duo (2)" "DeckLink Duo 2" 1 2 "$p25" "$key"),
  $(card "Quad (1)" "DeckLink Quad 2" 0 4 "$p25" "$fill"),
  $(card "Quad (2)" "DeckLink Quad 2" 1 4 "$p25" "$lost"),
  $(card "Quad (3)" "DeckLink Quad 2" 2 4 "$p50" "$(sig 1080p50 fill.2vuy)"),
  $(card "Quad (4)" "DeckLink Quad 2" 3 4 "$p50, $p25" "$(sig 1080p25 key.2vuy)"),
  $(card "Mini (1)" "DeckLink Mini Recorder" 0 1 "$p25" "$fill"),
  $(card "Mini (2)" "DeckLink Mini Recorder 4K" 0 1 "$p25, $hd25" "$(sig 720p25 key720.2vuy)"),
  $(card "Solo" "DeckLink SDI" 0 1 "$p25" "$fill"),
  $(card "Busy" "DeckLink SDI 4K" 0 1 "$p25" "$key" '"inUse": true')
 ]}
JSON
