#!/bin/bash
# Starts of the program whose settings.json is damaged, judged from outside:
#   settings_damaged.sh <kavren> <work>
# The settings set the web, TCP and call servers on ports of the run's own,
# with a macro and a shortcut. Each case starts the program once:
#   byte       one byte that is not UTF-8 in the shortcut's title
#   surrogate  a lone surrogate escape ("\ud800") there
#   folder     settings.json a folder, its good copy beside it
#   fifo       settings.json a pipe nobody writes to, its good copy beside it,
#              and pipes in place of the other files a start reads: the
#              running marker and Qt's settings
#   none       settings.json a pipe, and no good copy
#   others     settings.json another account's file (uid 4242's as root,
#              else one others may write) with a macro and a shortcut of
#              its own, this user's good copy beside it
# All but none must start on the configured ports (judged with ss and an
# /api answer) with the macro and the shortcut kept, the repaired title
# reading U+FFFD, nothing of another account's file taken, and say what
# was repaired or set aside (a notice on screen and a log line); none must
# start with none of the servers listening, neither on the configured
# ports nor on 8088, 8099 or 8089, and say so. Every case ends with exit
# code 0 after its judge.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/program_starts.sh"
begin_starts settings_damaged "$@"

# settings <web> <tcp> <call> <title>: the settings of every case, with the
# shortcut's title as its JSON text spells it.
settings() {
    python3 - "$here/settings.json" "$@" <<'PY'
import json, sys
base, web, tcp, call, title = sys.argv[1:]
doc = json.load(open(base))
doc["web"] = {"enabled": True, "port": int(web), "tcpEnabled": True, "tcpPort": int(tcp), "callPort": int(call)}
doc.setdefault("ext", {})["macros"] = {"macros": [{"id": "m1", "name": "Opening", "steps": [{"fn": "Cut"}]}]}
doc["shortcuts"] = [{"key": "F5", "fn": "Cut", "title": "@TITLE@"}]
sys.stdout.buffer.write(json.dumps(doc, indent=2).replace("@TITLE@", title).encode("utf-8", "surrogateescape"))
PY
}

for case in byte surrogate folder fifo none others; do
    dir=$work/$case
    mkdir -p "$dir/data"
    read -r web tcp call <<<"$(free_ports 3)"
    data=$dir/data
    title="Cut it"
    case $case in
    byte) title=$'Cut \xff it' ;;
    surrogate) title='Cut \ud800 it' ;;
    esac
    settings "$web" "$tcp" "$call" "$title" >"$data/settings.json" || fail "no settings written"
    case $case in
    byte | surrogate) echo "not UTF-8" >"$dir/notice" ;;
    folder)
        mv "$data/settings.json" "$data/settings.json.good"
        mkdir -p "$data/settings.json/inside"
        echo "last good copy" >"$dir/notice"
        ;;
    fifo)
        mv "$data/settings.json" "$data/settings.json.good"
        mkdir -p "$dir/home/.config/Kavren"
        for pipe in "$data/settings.json" "$data/running" "$dir/home/.config/Kavren/Kavren.conf"; do
            mkfifo "$pipe"
        done
        echo "last good copy" >"$dir/notice"
        ;;
    none)
        rm "$data/settings.json"
        mkfifo "$data/settings.json"
        echo "servers off" >"$dir/notice"
        ;;
    others)
        mv "$data/settings.json" "$data/settings.json.good"
        settings "$web" "$tcp" "$call" "Planted" | sed 's/"Opening"/"Planted"/' >"$data/settings.json"
        if [ "$(id -u)" = 0 ]; then chown 4242:4242 "$data/settings.json"; else chmod 0666 "$data/settings.json"; fi
        echo "last good copy" >"$dir/notice"
        ;;
    esac
    started=$(date +%s.%N)
    start_program "$dir" "$kavren" --eval "$here/settings_damaged/started.js" --eval-wait 0 \
        --snapshot snapshot.png --quit-after-snapshot
    if ! wait_logged "$dir" ready; then
        fail "no start within 120 s: $(tail -5 "$dir/output.txt" "$dir/errors.txt" 2>/dev/null)"
        continue
    fi
    echo "$case: started in $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
    line=$(grep -m1 "^\[log\] settings " "$dir/output.txt")
    if [ "$case" = none ]; then
        servers_held "$dir" $web $tcp $call
        echo "$line" | grep -qF '"web":false' && echo "$line" | grep -qF '"tcp":false' ||
            fail "the servers are not off in the settings: $line"
    else
        servers_up $web $tcp $call
        echo "$line" | grep -qF '"macros":["Opening"]' || fail "the macro is lost: $line"
        expected="F5 Cut Cut it"
        [[ $case == byte || $case == surrogate ]] && expected=$'F5 Cut Cut \xef\xbf\xbd it'
        echo "$line" | grep -qF "\"shortcuts\":[\"$expected\"]" || fail "the shortcut is not as expected: $line"
    fi
    grep -qF "settings.json: " "$dir/errors.txt" || fail "no log line says what was done"
    case $case in
    folder) [ -d "$data/settings.json.bad/inside" ] || fail "the folder is not kept aside" ;;
    fifo)
        for kept in "$data/settings.json.bad" "$dir/home/.config/Kavren/Kavren.conf.bad"; do
            [ -p "$kept" ] || fail "the pipe $kept is not kept aside"
        done
        ;;
    none) [ -p "$data/settings.json.bad" ] || fail "the pipe is not kept aside" ;;
    others)
        grep -q '"Planted"' "$data/settings.json.bad" || fail "another account's file is not kept aside"
        grep -qF "another account's file" "$dir/errors.txt" || fail "no log line says the file is another account's"
        ;;
    esac
    run_ends "$dir"
    # A start after a repair or a restore reads a clean file.
    if [ "$case" != none ]; then
        python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$data/settings.json" 2>/dev/null ||
            fail "settings.json is not clean JSON after the run"
    fi
done
exit $((failures > 0))
