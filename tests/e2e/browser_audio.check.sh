# The page's own output stays muted while its sound reaches the input.
set -eu
grep -q "^\[browser\] audible [01] muted 1$" output.txt || { echo "browser_audio.check: no muted audible line" >&2; exit 1; }
lines=$(grep -c "media from another site without CORS cannot be captured (no sound): http://localhost:$KVN_PEER_HTTP_PORT/tone_frame.html" data/logs/kavren.log || true)
[ "$lines" = 1 ] || { echo "browser_audio.check: $lines cross-origin lines, expected 1" >&2; exit 1; }
# The tone reached the meters within a second of the page starting it.
started=$(sed -n 's/^\[browser\] tone started at \([0-9]*\)$/\1/p' output.txt | head -1)
heard=$(sed -n 's/^\[log\] tone heard at \([0-9]*\)$/\1/p' output.txt | head -1)
[ -n "$started" ] && [ -n "$heard" ] || { echo "browser_audio.check: no tone times ($started, $heard)" >&2; exit 1; }
echo "the tone reached the meters $((heard - started)) ms after the page started it"
((heard - started <= 1000)) || { echo "browser_audio.check: the tone took $((heard - started)) ms to reach the meters" >&2; exit 1; }
