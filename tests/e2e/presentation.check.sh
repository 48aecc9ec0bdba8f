#!/bin/bash
# After presentation.js: the log names how each deck was prepared, no
# converter outlived the program, and a second run on the same data folder
# (presentation/second_run.js, no converter on PATH) takes the .pptx from
# the cache and shows what a .key needs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:?}
logs() { cat "$1/output.txt" "$1/errors.txt" "$work/data/logs/"*.log 2>/dev/null; }

logs "$work" | grep -q "Presentation colours.pdf: slides by pdf" || { echo "no log line for the PDF"; exit 1; }
logs "$work" | grep -q "Presentation talk.pptx: slides by LibreOffice" || { echo "no LibreOffice log line"; exit 1; }
pid=$(cat "$work/bin/slow.pid" 2>/dev/null)
[ -n "$pid" ] || { echo "the slow converter never ran"; exit 1; }
if kill -0 "$pid" 2>/dev/null || pgrep -f "$work/bin/soffice" >/dev/null; then
    echo "a converter outlived the program"
    kill -KILL -- "-$pid" 2>/dev/null
    exit 1
fi

kavren=$(cd "$work/../../.." && pwd)/app/kavren
[ -x "$kavren" ] || { echo "no program at $kavren"; exit 1; }
second=$work/second
rm -rf "$second"
mkdir -p "$second/home/run"
chmod 700 "$second/home/run"
cp "$work/work-folder.txt" "$second/"
(
    cd "$second" || exit 1
    export HOME=$second/home XDG_RUNTIME_DIR=$second/home/run XDG_DATA_HOME=$second/home/.local/share \
        XDG_CONFIG_HOME=$second/home/.config XDG_CACHE_HOME=$second/home/.cache PATH=$work/nobin
    command=("$kavren" --user-data "$work/data" --eval "$here/presentation/second_run.js" --eval-wait 0
        --snapshot snapshot.png --quit-after-snapshot)
    if [ -z "${DISPLAY:-}" ]; then
        command=(/usr/bin/xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
    fi
    /usr/bin/timeout 120 "${command[@]}" >output.txt 2>errors.txt
) || { echo "the second run failed"; cat "$second/output.txt" "$second/errors.txt"; exit 1; }
grep -q "^\[eval\] second run ok" "$second/output.txt" || { echo "the second run's script failed"; cat "$second/output.txt"; exit 1; }
cat "$second/output.txt" "$second/errors.txt" "$work/data/logs/"*.log 2>/dev/null |
    grep -q "Presentation talk.pptx: slides by cache" || { echo "the second run did not use the cache"; exit 1; }
(cd "$second" && FFMPEG=${FFMPEG:-ffmpeg} bash "$here/judge.sh" output.txt) || { echo "the second run's judges failed"; exit 1; }
