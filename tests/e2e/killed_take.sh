# Sourced by the scripts that kill the program in the middle of a take:
#   kill_take <program> <folder> <script> <seconds> [<ready>]
# makes <folder> a fresh place to run in (a data folder with the e2e
# settings, a home of its own, the Null sound devices), runs <program> there
# with --eval <script>, waits for the script's first "[log] " line, which
# must be "[log] <ready>" ("recording" unless given), and kills the program
# with SIGKILL <seconds> later. Fails, saying why, when the script was not
# ready or the program ended first.
kill_take() {
    local kavren=$1 dir=$2 script=$3 seconds=$4 ready=${5:-recording} here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    mkdir -p "$dir/data" "$dir/home/run"
    chmod 700 "$dir/home/run"
    . "$here/free_port.sh"
    own_ports_settings "$here/settings.json" "$dir/data/settings.json"
    (
        cd "$dir" || exit 1
        export HOME=$dir/home XDG_RUNTIME_DIR=$dir/home/run XDG_DATA_HOME=$dir/home/.local/share \
            XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache KVN_AUDIO_BACKEND=null
        command=("$kavren" --user-data "$dir/data" --eval "$script" --eval-wait 0)
        if [ -z "${DISPLAY:-}" ]; then
            command=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "${command[@]}")
        fi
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
