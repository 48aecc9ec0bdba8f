# Sourced by the watchers that grab the screen for a script: grab_shown
# <name> <grab command...> runs the grab into <name>.png and, when the
# script wrote <name>.expect (an expect-pixel's "<x>,<y> <#RRGGBB>
# <tolerance>"), grabs again until judge.sh holds that pixel, 20 s at most.
# On a busy machine Xvfb showed a picture up to a second after the program's
# present of it returned: a grab made once the program had presented the
# change still showed the picture before it. The judges after the run read
# the last grab, so a screen that never shows it still fails.
grab_shown() {
    local name=$1 expect=$1.expect here
    shift
    here=$(dirname "${BASH_SOURCE[0]}")
    "$@" || return
    [ -f "$expect" ] || return 0
    echo "[log] expect-pixel $name.png $(cat "$expect")" >"$name.expect-log"
    for _ in $(seq 1 100); do
        bash "$here/judge.sh" "$name.expect-log" >/dev/null 2>&1 && return 0
        sleep 0.2
        "$@" || return
    done
    return 0
}
