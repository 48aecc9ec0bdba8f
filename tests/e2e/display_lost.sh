#!/bin/bash
# The program ended from outside its own shutdown, judged from outside:
#   display_lost.sh <kavren> <work>
# 1. Standard output into a pipe that nobody reads: the run goes on and ends
#    with code 0 (SIGPIPE does not end it).
# 2. The X server killed under the running program: it ends with a non-zero
#    code that is no signal's, says why on standard error, and the settings
#    and the Last Preset hold the changes made just before, and the log its
#    last line.
set -u
kavren=${1:?program}
work=${2:?work folder}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/data" "$work/pipe" "$work/home/run"
chmod 700 "$work/home/run"
. "$here/free_port.sh"
own_ports_settings "$here/settings.json" "$work/data/settings.json"
own_ports_settings "$here/settings.json" "$work/pipe/settings.json"
cd "$work" || exit 1
export HOME=$work/home XDG_RUNTIME_DIR=$work/home/run XDG_DATA_HOME=$work/home/.local/share \
    XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache KVN_AUDIO_BACKEND=null \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
fail() { echo "display_lost: $*"; for f in errors.txt pipe.err; do [ -f $f ] && tail -20 $f; done; exit 1; }

# 1. A closed standard output.
command=("$kavren" --user-data "$work/pipe" --eval "$here/display_lost/pipe.js" --eval-wait 0
    --snapshot pipe.png --quit-after-snapshot)
[ -z "${DISPLAY:-}" ] && command=(xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp -noreset" "${command[@]}")
timeout 120 "${command[@]}" 2>pipe.err | head -c 0
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "with nobody reading its output the program ended with $status"
[ -s pipe.png ] || fail "with nobody reading its output the run did not finish (no snapshot)"
echo "a closed standard output: exit 0"

# 2. The X server killed.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>display.txt 2>xvfb.err &
xvfb=$!
for _ in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start"
DISPLAY=:$(cat display.txt) "$kavren" --user-data "$work/data" --eval "$here/display_lost/lost.js" --eval-wait 0 \
    >output.txt 2>errors.txt &
program=$!
for _ in $(seq 1 600); do
    grep -q "^\[log\] ready" output.txt 2>/dev/null && break
    kill -0 $program 2>/dev/null || break
    sleep 0.1
done
grep -q "^\[log\] ready" output.txt || { kill -KILL $program $xvfb 2>/dev/null; fail "the script did not run"; }
kill -KILL $xvfb
wait $xvfb 2>/dev/null
for _ in $(seq 1 300); do kill -0 $program 2>/dev/null || break; sleep 0.1; done
if kill -0 $program 2>/dev/null; then
    kill -KILL $program
    fail "no end within 30 s of the display going"
fi
wait $program
status=$?
((status != 0 && status < 128)) || fail "exit code $status (128 + n is signal n)"
grep -q "The X display connection was lost" errors.txt || fail "no line that says why"
grep -q '"previewColour": *"#123456"' data/settings.json || fail "the settings change was not saved"
grep -q "Before the display went" data/last.kavr 2>/dev/null || fail "the Last Preset does not hold the last change"
# The log's queue is written before the process ends without exit handlers.
grep -q "critical The X display connection was lost: the settings and the Last Preset are saved" \
    data/logs/kavren.log || fail "the log does not hold the end's line"
echo "a killed X server: exit $status, settings and Last Preset written"
