# Read by every bash the e2e runner starts (BASH_ENV): `kill` reaches only
# processes of this run, those with the run's WORK in their environment.
# Process numbers wrap at 32768 on a busy machine, so a pid file read after
# its peer ended may name another test's program, which then stopped as if
# asked to. A group (-N) is signalled whole while its leader is ours, else
# member by member. Signal 0 sends nothing and goes to the builtin (the
# runner's own environment is set after its start, so it would not read as
# ours), as do job specs and kill -l.
# A peer that ended is a zombie until its reaper waits for it, and an
# orphan's reaper may take seconds: signal 0 reports a zombie as gone.

kvn_own_process() {
    [ -r "/proc/$1/environ" ] && grep -qzxF -- "WORK=$WORK" "/proc/$1/environ" 2>/dev/null
}

kvn_zombie() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" = Z ]
}

kvn_probe() { # kill -0 ...: fails for a target that is a zombie
    builtin kill "$@" || return
    local word
    for word in "$@"; do
        [[ $word =~ ^[0-9]+$ ]] && kvn_zombie "$word" && return 1
    done
    return 0
}

kill() {
    case " $* " in *" -0 "* | *" -s 0 "* | *" -n 0 "*) kvn_probe "$@"; return ;; esac
    [ -n "${WORK:-}" ] || { builtin kill "$@"; return; }
    local options=() targets=() ended=0 word
    for word in "$@"; do
        if [ $ended = 0 ] && [ ${#targets[@]} = 0 ] && [[ $word == -* ]]; then
            [ "$word" = -- ] && { ended=1; continue; }
            [ "$word" = -l ] || [ "$word" = -L ] && { builtin kill "$@"; return; }
            options+=("$word")
        else
            targets+=("$word")
        fi
    done
    # "-s SIGNAL" and "-n NUMBER" take the next word, which was read as a target.
    if [ ${#options[@]} -gt 0 ] && [[ ${options[-1]} == -[sn] ]] && [ ${#targets[@]} -gt 0 ]; then
        options+=("${targets[0]}")
        targets=("${targets[@]:1}")
    fi
    local status=1 target group member
    for target in "${targets[@]}"; do
        if [[ $target == %* ]]; then
            builtin kill "${options[@]}" "$target" && status=0
        elif [[ $target =~ ^-([0-9]+)$ ]]; then
            group=${BASH_REMATCH[1]}
            if kvn_own_process "$group"; then
                builtin kill "${options[@]}" -- "-$group" && status=0
                continue
            fi
            for member in $(pgrep -g "$group" 2>/dev/null); do
                kvn_own_process "$member" && builtin kill "${options[@]}" "$member" 2>/dev/null && status=0
            done
        elif [[ $target =~ ^[0-9]+$ ]] && kvn_own_process "$target"; then
            builtin kill "${options[@]}" "$target" && status=0
        fi
    done
    return $status
}
