# The page's own output stays muted while its sound reaches the input.
set -eu
grep -q "^\[browser\] audible [01] muted 1$" output.txt || { echo "browser_audio.check: no muted audible line" >&2; exit 1; }
lines=$(grep -c "media from another site without CORS cannot be captured (no sound): http://localhost:$KVN_PEER_HTTP_PORT/tone_frame.html" data/logs/kavren.log || true)
[ "$lines" = 1 ] || { echo "browser_audio.check: $lines cross-origin lines, expected 1" >&2; exit 1; }
