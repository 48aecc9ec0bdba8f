# Starts the program again on the same data folder: the saved proxy is in
# force, and tinyproxy's log shows the page that came through it.
set -eu
fail() { echo "browser_proxy.check: $*" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
kavren=${KAVREN:-$WORK/../../../app/kavren}
[ -x "$kavren" ] || fail "no program at $kavren"
grep -q "s3cret" data/settings.json && fail "a clear password in settings.json"
command=("$kavren" --user-data "$WORK/data" --eval "$here/browser_proxy/restarted.js" --eval-wait 0
         --snapshot restarted.png --quit-after-snapshot)
if [ -z "${DISPLAY:-}" ]; then
    command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
fi
timeout 120 "${command[@]}" >restarted.out 2>restarted.err || { cat restarted.out restarted.err >&2; fail "the restarted run failed"; }
cat restarted.out
grep -q "^\[eval\] proxied page on air$" restarted.out || { cat restarted.err >&2; fail "the page did not load through the proxy"; }
grep -q "proxied.html" peers/proxyauth.log || fail "tinyproxy did not carry the page"
grep -q "GET /proxied.html" peers/site.access.log || fail "the site did not serve the page"
grep -q "s3cret" data/logs/kavren.log && fail "the password reached the log"
exit 0
