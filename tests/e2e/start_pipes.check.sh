#!/bin/bash
# After start_pipes.js: the start said what it set aside, the pipes are
# still pipes beside the files the run wrote, and the layout saved at the
# end went to a plain layout.ini.
set -u
cd "${WORK:?}"
config=home/.config/Kavren
fail() { echo "start_pipes: $*" >&2; exit 1; }
for name in app.ini layout.ini layout.ini.lock; do
    grep -q "Qt settings: .*/$name is not a file; kept as .*/$name.bad" errors.txt || fail "no line for $name"
    [ -p "$config/$name.bad" ] || fail "$name.bad is not the pipe"
done
grep -q "Qt settings: .*/QtProject.conf is not a file; kept as .*/QtProject.conf.bad" errors.txt || fail "no line for QtProject.conf"
[ -p home/.config/QtProject.conf.bad ] || fail "QtProject.conf.bad is not the pipe"
grep -q "Log: .*/kavren.log is not a file; kept as .*/kavren.log.bad" errors.txt || fail "no line for the log"
[ -p data/logs/kavren.log.bad ] || fail "kavren.log.bad is not the pipe"
[ -f data/logs/kavren.log ] && [ ! -p data/logs/kavren.log ] || fail "no plain log"
[ -f "$config/layout.ini" ] && [ ! -p "$config/layout.ini" ] || fail "the layout was not saved to a plain file"
echo "start_pipes: every pipe kept aside, the log and the layout written"
