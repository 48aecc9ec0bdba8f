#!/bin/bash
# Judges nettest.js by the stand-ins' access logs: the full run on "a"
# (six pings, four download connections at once, uploads announcing
# 8388608 bytes on four connections; how much of each arrives in the time
# depends on the machine's load), the monitor's upload-only run on "b" after "a"
# refused its probe list (two connections, no download).
set -u
cd "${WORK:-.}"
failures=0
fail() { echo "nettest: $*" >&2; failures=$((failures + 1)); }
count() { grep -c -- "$2" "$1" 2>/dev/null || true; }
most() { grep -- "$2" "$1" 2>/dev/null | awk '{ if ($4 > m) m = $4 } END { print m + 0 }'; }

a=stub-a.log
b=stub-b.log
[ "$(count $a '^GET /internet/api/v0/get-probes ')" = 2 ] || fail "probe list requests: $(count $a get-probes)"
[ "$(count $a '^GET /ping 0 ')" = 6 ] || fail "pings: $(count $a '^GET /ping')"
[ "$(count $a '^GET /probes/50mb ')" = 4 ] || fail "download connections: $(count $a '^GET /probes/')"
[ "$(most $a '^GET /probes/50mb ')" = 4 ] || fail "downloads at once: $(most $a '^GET /probes/')"
[ "$(count $a '^POST /upload?size=8388608 [1-9]')" -ge 4 ] || fail "uploads that sent bytes: $(count $a '^POST ')"
[ "$(most $a '^START /upload?size=8388608 8388608 ')" = 4 ] || fail "uploads at once: $(most $a '^START ')"
[ "$(count $a '^START /upload?size=8388608 8388608 ')" = "$(count $a '^START ')" ] || fail "an upload not of 8388608 bytes"
[ "$(count $b '^START /__up 8388608 ')" -ge 2 ] || fail "monitor uploads: $(count $b '^START')"
[ "$(most $b '^START /__up ')" = 2 ] || fail "monitor uploads at once: $(most $b '^START')"
[ "$(count $b '^GET ')" = 0 ] || fail "the monitor run downloaded: $(count $b '^GET ')"
[ "$failures" = 0 ] && echo "nettest: access logs hold"
exit $((failures > 0))
