# The log lines of the browser run.
set -eu
fail() { echo "browser.check: $*" >&2; exit 1; }
log=data/logs/kavren.log
grep -q "Web Browser alert: unattended" "$log" || fail "no alert line"
grep -q "Web Browser confirm: sure?" "$log" || fail "no confirm line"
grep -q "^\[browser\] confirmed false$" output.txt || fail "confirm() was not answered false"
grep -q "page process ended, status" "$log" || fail "no process-ended line"
grep -qF '[browser] /* ` \ ${alert(2)} */ body{background:#0000FF !important}' output.txt || fail "the style text was not kept literally"
# The web engine's start-up report stays out of the terminal.
if grep -E "^qt\.webenginecontext|^Init Parameters:" output.txt errors.txt; then fail "the web engine's report was printed"; fi
