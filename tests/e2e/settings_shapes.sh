#!/bin/bash
# Starts of the program whose settings.json is valid JSON of the wrong
# shape, judged from outside:
#   settings_shapes.sh <kavren> <work>
# A seed start leaves the good copy each case then has beside the file:
# the web, TCP and call servers on ports of the run's own, the web login's
# user "operator", a shortcut "from the good copy". Each case starts the
# program once.
#   null, array, empty, web5   settings.json "null", "[]", "{}", {"web": 5}
#   portx                      the good copy's document with the web port
#                              "x" and the shortcut's title "from the file"
#   web5-alone, portx-alone    the same without a good copy
# With a good copy: the configured ports listen and /api answers on the web
# port, none of 8088, 8099 and 8089 does; the user is "operator"; portx
# keeps the file's shortcut title; the good copy is byte for byte as it
# was; the file as it was is kept as settings.json.bad; the notice on
# screen names what was wrong (the port by name). Without one: none of the
# six ports listens, the notice says so, no good copy is made, the bad file
# is kept. Every case ends with exit code 0 after its judge.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/free_port.sh"
. "$here/program_starts.sh"
begin_starts settings_shapes "$@"

# good <web> <tcp> <call>: the good copy's document.
good() {
    python3 - "$here/settings.json" "$@" <<'PY'
import json, sys
base, web, tcp, call = sys.argv[1:]
doc = json.load(open(base))
doc["web"] = {"enabled": True, "port": int(web), "tcpEnabled": True, "tcpPort": int(tcp), "callPort": int(call),
              "username": "operator"}
doc["shortcuts"] = [{"key": "F5", "fn": "Cut", "title": "from the good copy"}]
print(json.dumps(doc, indent=2))
PY
}

# The good copy as a run of the program leaves it, on the ports every case uses.
read -r web tcp call <<<"$(free_ports 3)"
case=seed
mkdir -p "$work/seed/data"
good "$web" "$tcp" "$call" >"$work/seed/data/settings.json" || fail "no settings written"
start_program "$work/seed" "$kavren" --eval "$here/settings_shapes/seed.js" --eval-wait 0 --snapshot snapshot.png \
    --quit-after-snapshot
wait $program
grep -q "^\[eval\] ok" "$work/seed/output.txt" || { fail "no good copy: $(grep "^\[eval\]" "$work/seed/output.txt")"; exit 1; }

for case in null array empty web5 portx web5-alone portx-alone; do
    dir=$work/$case
    data=$dir/data
    mkdir -p "$data"
    cp "$work/seed/data/settings.json.good" "$data/settings.json.good"
    case ${case%-alone} in
    null) printf 'null' >"$data/settings.json"; echo "null" >"$dir/notice" ;;
    array) printf '[]' >"$data/settings.json"; echo "an array" >"$dir/notice" ;;
    empty) printf '{}' >"$data/settings.json"; echo "none of the settings" >"$dir/notice" ;;
    web5) printf '{"web": 5}' >"$data/settings.json"; echo "in their kind: web" >"$dir/notice" ;;
    portx)
        jq '.web.port = "x" | .shortcuts[0].title = "from the file"' "$data/settings.json.good" >"$data/settings.json"
        echo "web.port" >"$dir/notice"
        ;;
    esac
    cp "$data/settings.json" "$dir/original.json"
    alone=0
    if [[ $case == *-alone ]]; then
        alone=1
        rm "$data/settings.json.good"
    else
        cp "$data/settings.json.good" "$dir/good.json"
    fi
    start_program "$dir" "$kavren" --eval "$here/settings_shapes/started.js" --eval-wait 0 \
        --snapshot snapshot.png --quit-after-snapshot
    if ! wait_logged "$dir" ready; then
        fail "no start within 120 s: $(tail -5 "$dir/output.txt" "$dir/errors.txt" 2>/dev/null)"
        continue
    fi
    line=$(grep -m1 "^\[log\] settings " "$dir/output.txt")
    if [ "$alone" = 1 ]; then
        servers_held "$dir" $web $tcp $call
        echo "$line" | grep -qF '"web":false' && echo "$line" | grep -qF '"tcp":false' ||
            fail "the servers are not off in the settings: $line"
        [ -e "$data/settings.json.good" ] && fail "a good copy was made of settings that were not read"
    else
        servers_up $web $tcp $call
        echo "$line" | grep -qF '"username":"operator"' || fail "the user is lost: $line"
        expected="from the good copy"
        [ "$case" = portx ] && expected="from the file"
        echo "$line" | grep -qF "\"shortcuts\":[\"$expected\"]" || fail "the shortcut is not as expected: $line"
        cmp -s "$dir/good.json" "$data/settings.json.good" || fail "the good copy changed"
    fi
    cmp -s "$dir/original.json" "$data/settings.json.bad" || fail "the file as it was is not kept as settings.json.bad"
    grep -qF "settings.json: " "$dir/errors.txt" || fail "no log line says what was done"
    run_ends "$dir"
    # The next start reads a clean file.
    python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); sys.exit(not isinstance(d, dict))' \
        "$data/settings.json" 2>/dev/null || fail "settings.json is no settings document after the run"
    echo "$case: judged"
done
exit $((failures > 0))
