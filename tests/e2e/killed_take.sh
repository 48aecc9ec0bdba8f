# Sourced by the scripts that kill the program in the middle of a take:
#   kill_take <program> <folder> <script> <seconds> [<ready>]
# makes <folder> a fresh place to run in (a data folder with the e2e
# settings, a home of its own, the Null sound devices), runs <program> there
# with --eval <script>, waits for the script's first "[log] " line, which
# must be "[log] <ready>" ("recording" unless given), and kills the program
# with SIGKILL <seconds> later. Fails, saying why, when the script was not
# ready or the program ended first. With KILL_TAKE_CORES set ("0,1") the
# program runs on those processors alone (taskset); with KILL_TAKE_UID set
# and run as root, as that user (setpriv, on an X server of its own), whose
# threads get no more than a fair share of a busy processor (as root where
# that user cannot reach the program or the folder, saying so); and
# KILL_TAKE_READY (a command) runs once the script is ready, before the wait.
kill_take() {
    local kavren=$1 dir=$2 script=$3 seconds=$4 ready=${5:-recording} here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    mkdir -p "$dir/data" "$dir/home/run"
    chmod 700 "$dir/home/run"
    . "$here/free_port.sh"
    own_ports_settings "$here/settings.json" "$dir/data/settings.json"
    local uid=""
    if [ -n "${KILL_TAKE_UID:-}" ] && [ "$(id -u)" = 0 ]; then
        chown -R "$KILL_TAKE_UID:$KILL_TAKE_UID" "$dir"
        if setpriv --reuid="$KILL_TAKE_UID" --regid="$KILL_TAKE_UID" --clear-groups \
            bash -c '[ -w "$1" ] && [ -x "$2" ] && [ -r "$3" ]' _ "$dir" "$kavren" "$script"; then
            uid=$KILL_TAKE_UID
        else
            echo "kill_take: uid $KILL_TAKE_UID cannot reach $dir, $kavren or $script: the program runs as root"
        fi
    fi
    (
        cd "$dir" || exit 1
        export HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/.local/share \
            XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache KVN_AUDIO_BACKEND=null
        command=("$kavren" --user-data "$dir/data" --eval "$script" --eval-wait 0)
        local as=()
        if [ -n "$uid" ]; then
            as=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
            unset DISPLAY XAUTHORITY
        fi
        if [ -z "${DISPLAY:-}" ]; then
            command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
        fi
        command=("${as[@]}" "${command[@]}")
        [ -n "${KILL_TAKE_CORES:-}" ] && command=(taskset -c "$KILL_TAKE_CORES" "${command[@]}")
        "${command[@]}" >output.txt 2>errors.txt &
        runner=$!
        for _ in $(seq 1 300); do
            grep -q "^\[log\] " output.txt 2>/dev/null && break
            sleep 0.1
        done
        if ! grep -q "^\[log\] $ready" output.txt; then
            echo "the script was not ready (no \"[log] $ready\")" >&2
            cat output.txt errors.txt >&2
            kill "$runner" 2>/dev/null
            exit 1
        fi
        [ -n "${KILL_TAKE_READY:-}" ] && eval "$KILL_TAKE_READY"
        sleep "$seconds"
        # The program itself (under xvfb-run when there was no display).
        program=$runner
        [ -z "${DISPLAY:-}" ] && program=$(pgrep -f -n -- "--user-data $dir/data")
        if [ -z "$program" ] || ! kill -0 "$program" 2>/dev/null; then
            echo "the program ended early" >&2
            cat output.txt errors.txt >&2
            exit 1
        fi
        kill -KILL "$program"
        wait "$runner" 2>/dev/null
        exit 0
    )
}
