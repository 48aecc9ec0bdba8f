# Sourced by the scripts that start the program several times themselves
# (settings_damaged.sh, quit_browser.sh): an X server of their own, and one
# start in a folder of its own.

# fresh_work <work> [folder…]: <work> made anew, with the folders below it
# given, and the shell in it.
fresh_work() {
    local work=$1
    shift
    rm -rf "$work"
    mkdir -p "$work"
    for folder in "$@"; do mkdir -p "$work/$folder"; done
    cd "$work" || exit 1
}

# serve_pages <name> <page>: an HTTP server on a free port (free_port.sh)
# serving the work folder's www/ (its log in http.log) and the private
# Xvfb (start_display), both ended with the script; waits until <page>
# is served. Sets `port` and `server`; ends the script when the display
# does not come up.
serve_pages() {
    port=$(free_port)
    python3 -m http.server "$port" --bind 127.0.0.1 --directory www >http.log 2>&1 &
    server=$!
    start_display || { echo "$1: Xvfb did not start"; exit 1; }
    trap 'kill $server $xvfb 2>/dev/null' EXIT
    for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$port/$2" >/dev/null && break; sleep 0.1; done
}

# Starts a private Xvfb and sets `display` (":N") and `xvfb` (its process);
# false when it does not come up.
start_display() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>display.txt 2>xvfb.err &
    xvfb=$!
    for _ in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done
    [ -s display.txt ] || return 1
    display=:$(cat display.txt)
}

# start_program <dir> <kavren> <args...>: the program in <dir>, with a home
# of its own there and its data folder <dir>/data (made with its home),
# standard output and error in <dir>/output.txt and errors.txt; sets
# `program` to its process.
start_program() {
    local dir=$1
    shift
    mkdir -p "$dir/data" "$dir/home/run"
    chmod 700 "$dir/home/run"
    (
        cd "$dir" || exit 1
        export HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/.local/share \
            XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache KVN_AUDIO_BACKEND=null \
            QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 DISPLAY=$display QTWEBENGINE_DISABLE_SANDBOX=1
        exec "$@" --user-data "$dir/data" >output.txt 2>errors.txt
    ) &
    program=$!
}

# wait_logged <dir> <text>: until the script logs "[log] <text>" (true) or
# the program ends or 120 s pass (false; the program is then killed).
wait_logged() {
    for _ in $(seq 1 1200); do
        grep -q "^\[log\] $2" "$1/output.txt" 2>/dev/null && return 0
        kill -0 $program 2>/dev/null || break
        sleep 0.1
    done
    grep -q "^\[log\] $2" "$1/output.txt" 2>/dev/null && return 0
    kill -KILL $program 2>/dev/null
    wait $program 2>/dev/null
    return 1
}
