#!/bin/bash
# Judges recording_windows.js from outside: the recording section of
# settings.json (jq), what ffprobe read of the UDP feed, and the window
# grabs read by tesseract at three times their size.
set -u
cd "${WORK:-.}"
FFMPEG=${FFMPEG:-ffmpeg}
failures=0
fail() { echo "recording_windows: $*" >&2; failures=$((failures + 1)); }

jq -e '.recording.recorders | length == 2 and .[0].format == "AVI" and .[0].filename == "clip.part.avi"' \
    data/settings.json >/dev/null || fail "settings.json: $(jq -c .recording data/settings.json)"
[ -s probe.json ] || fail "no probe.json ($(cat peer.err 2>/dev/null))"
jq -e '.format.format_name == "mpegts" and ([.streams[] | select(.codec_type == "video") | .codec_name] == ["h264"])' \
    probe.json >/dev/null || fail "the UDP feed: $(jq -c '[.format.format_name, [.streams[].codec_name]]' probe.json)"

# The words a grab shows, read at three times its size.
read_grab() {
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "scale=iw*3:ih*3:flags=lanczos,format=gray" "${1%.png}-3x.png" \
        && tesseract "${1%.png}-3x.png" - 2>/dev/null
}
expect_words() {
    local grab=$1; shift
    local text; text=$(read_grab "$grab")
    for word in "$@"; do
        grep -qiF -- "$word" <<<"$text" || fail "$grab lacks \"$word\": $(tr '\n' ' ' <<<"$text")"
    done
}
expect_words setup-mp4.png Filename "Bit Rate" "Kavren AVI"
expect_words setup-avi.png "File Format" "clip.part.avi"
expect_words external.png Running "MPEG-TS over UDP"
[ "$failures" = 0 ] || exit 1
echo "recording_windows: settings, UDP feed and window texts as expected"
