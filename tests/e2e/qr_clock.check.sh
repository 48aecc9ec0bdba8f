#!/bin/bash
# Judges qr_clock.js's QR symbols from outside the program: zbarimg (Debian's
# zbar-tools) decodes each saved picture to the text the script set.
set -u
cd "${WORK:-.}"
failures=0
expect() {  # expect <png> <text>
    local got
    got=$(zbarimg -q --raw "$1" 2>/dev/null)
    if [ "$got" != "$2" ]; then
        echo "qr_clock: $1: expected \"$2\", got \"$got\"" >&2
        failures=$((failures + 1))
    fi
}
command -v zbarimg >/dev/null || { echo "qr_clock: zbarimg is not installed (zbar-tools)" >&2; exit 1; }
expect qr_url.png "https://kavren.example/vote?id=42"
expect qr_utf8.png "Grüße aus Köln"
expect qr_render.png "Grüße aus Köln"
exit $((failures > 0))
