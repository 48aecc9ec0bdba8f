# The page's own output stays muted while its sound reaches the input.
set -eu
grep -q "^\[browser\] audible [01] muted 1$" output.txt || { echo "browser_audio.check: no muted audible line" >&2; exit 1; }
