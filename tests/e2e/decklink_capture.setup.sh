#!/bin/bash
# For decklink_capture.js: ffmpeg's 1280x720 colour bars as the card
# formats (2vuy, v210, BGRA; Rec.709 video range), a 1 kHz tone at -20 dBFS
# as stereo s32le, and 16 channels whose channel k holds a 1 kHz tone of
# amplitude k/20, then the simulated rig of 720p50 devices in WORK/rig.json
# (the program's KVN_DECKLINK_SIM).
set -eu
FFMPEG=${FFMPEG:-ffmpeg}
ff() { "$FFMPEG" -nostdin -v error -y "$@"; }
bars="smptebars=size=1280x720:rate=50"
yuv="scale=out_color_matrix=bt709:out_range=tv"
expr=""
for k in $(seq 16); do
    expr+="${expr:+|}$k/20*sin(2*PI*1000*t)"
done
# One ffmpeg for all of them: its start-up is most of what each file costs.
ff -f lavfi -i "$bars" -f lavfi -i "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=1" \
    -f lavfi -i "aevalsrc=$expr:s=48000:d=1" \
    -map 0:v -frames:v 1 -pix_fmt rgb24 bars-reference.png \
    -map 0:v -frames:v 1 -vf "$yuv" -pix_fmt uyvy422 -f rawvideo bars.2vuy \
    -map 0:v -frames:v 1 -vf "$yuv,format=yuv422p10le" -c:v v210 -f rawvideo bars.v210 \
    -map 0:v -frames:v 1 -pix_fmt bgra -f rawvideo bars.BGRA \
    -map 1:a -c:a pcm_s32le -f s32le tone.s32le \
    -map 2:a -c:a pcm_s32le -f s32le channels.s32le

mode='{"name": "720p50", "width": 1280, "height": 720, "rate": "50"}'
# card <name> <signal> [extra members]
card() {
    echo "{\"name\": \"$1\", \"model\": \"DeckLink Mini Recorder\", \"capture\": true, \"playback\": false,
           \"formatDetection\": true, \"audioChannels\": 16, \"modes\": [$mode], \"signal\": $2${3:+, $3}}"
}
sig() { echo "{\"mode\": \"720p50\", \"pixelFormat\": \"$1\", \"video\": \"bars.$1\", \"audio\": \"tone.s32le\"${2:+, $2}}"; }
timeline='"timeline": [{"at": 2, "signal": false}, {"at": 3, "signal": true}, {"at": 4, "mode": "720p50", "detected": "RGB 4:4:4"}]'
channels='{"mode": "720p50", "pixelFormat": "2vuy", "video": "bars.2vuy", "audio": "channels.s32le", "audioChannels": 16}'
cat >rig.json <<JSON
{"driver": {"version": "12.4.1"},
 "devices": [
  $(card "Bars" "$(sig 2vuy)"),
  $(card "Timeline" "$(sig 2vuy "$timeline")"),
  $(card "Timeline UYVY" "$(sig 2vuy "$timeline")"),
  $(card "Ten Bit" "$(sig v210)" '"attributes": {"vioY": true}'),
  $(card "RGB" "$(sig BGRA)"),
  $(card "Sixteen" "$channels"),
  $(card "Twelve" "$channels" '"audioChannels": 12'),
  $(card "Busy" "$(sig 2vuy)" '"inUse": true'),
  $(card "No Input" "$(sig 2vuy)" '"refuse": ["IDeckLinkInput"]'),
  $(card "No Modes" "$(sig 2vuy)" '"refuse": ["IDeckLinkInput::GetDisplayModeIterator"]'),
  $(card "No Start" "$(sig 2vuy)" '"refuse": ["StartStreams"]'),
  $(card "Old Sound" "$(sig 2vuy)")
 ]}
JSON
