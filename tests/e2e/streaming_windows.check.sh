#!/bin/bash
# Judges streaming_windows.js from outside: the streaming section of
# settings.json (jq: one profile, Stream 1 to YouTube Live, Stream 2 to
# Twitch, the key sealed), the saved streaming log, and the key nowhere in
# the program's output or log; ffprobe reads the peer's recording (named
# after the stream key) as H.264 at 1280x720.
set -u
cd "${WORK:-.}"
. "$(dirname "$0")/stream_checks.sh"
failures=0
fail() { echo "streaming_windows: $*" >&2; failures=$((failures + 1)); }

jq -e '.streaming.selectedProfile == 0 and (.streaming.profiles | length) == 1
       and .streaming.profiles[0].name == "Main"
       and .streaming.profiles[0].destinations[0].destination == "YouTube Live"
       and .streaming.profiles[0].destinations[1].destination == "Twitch"
       and (.streaming.profiles[0].destinations | length) == 5' data/settings.json >/dev/null \
    || fail "settings.json: $(jq -c .streaming data/settings.json)"
FFPROBE=${FFPROBE:-ffprobe}
flv=peers/rtmp/kvnsecret42.flv
video=$("$FFPROBE" -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 "$flv" 2>&1)
[ "$video" = "h264,1280,720" ] || fail "the peer's recording: $video"
log="rec/Kavren Streaming Log.txt"
[ -s "$log" ] || fail "no streaming log"
grep -q "^Stream 1: Running YouTube Live rtmp://127.0.0.1:[0-9]*/live/\*\*\*\* (" "$log" \
    || fail "the log lacks the running line: $(head -5 "$log")"
no_secret kvnsecret42 output.txt errors.txt data/logs/kavren.log data/settings.json "$log" || failures=$((failures + 1))
[ "$failures" = 0 ] || exit 1
echo "streaming_windows: settings, log and secrets as expected"
