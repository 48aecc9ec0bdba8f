# Outside judges of input_select_pages.js: the Video Delay estimate and the
# Instant Replay capacity read by tesseract from the pages' pictures
# (enlarged three times), the warning for a connect without a Call ID, the
# title's output not black (ffmpeg).
set -u
fail() { echo "input_select_pages.check: $1"; exit 1; }

read_text() { # png -> what tesseract reads, blanks dropped
    "$FFMPEG" -nostdin -v error -y -i "$1" -vf "scale=iw*3:ih*3:flags=lanczos,format=gray" "${1%.png}-ocr.png" ||
        fail "cannot enlarge $1"
    OMP_THREAD_LIMIT=1 tesseract "${1%.png}-ocr.png" - --psm 6 2>/dev/null | tr -d ' '
}
delay=$(read_text delay.png)
grep -qF '125.0frames,5seconds@25FPS(247MB)' <<<"$delay" || fail "the delay estimate does not read: $delay"
none=$(read_text replay-none.png)
grep -qF 'Nocamerachosenyet' <<<"$none" || fail "the replay page without cameras does not read: $none"
grep -qF 'recordingtimeavailable' <<<"$none" && fail "an estimate without cameras: $none"
replay=$(read_text replay.png)
grep -qF '222:13:20recordingtimeavailablefor1cameras@10Mbps' <<<"$replay" ||
    fail "the replay capacity does not read: $replay"

grep -q '^\[modal\] .*Please enter the Call ID or the address (IP:port) of the Kavren to connect to\.' output.txt ||
    fail "no warning for Connect without a Call ID: $(grep '^\[modal\]' output.txt)"

# The title picture's brightest pixel: a title draws something.
peak=$("$FFMPEG" -nostdin -v info -i title.png -vf "format=gray,signalstats,metadata=print:key=lavfi.signalstats.YMAX" \
    -f null - 2>&1 | sed -n 's/.*YMAX=//p' | head -1)
[ -n "$peak" ] && [ "${peak%.*}" -gt 40 ] || fail "the title's output is black (brightest $peak)"

echo "input_select_pages.check: estimates, warning and title as expected"
