# Sourced by peer scripts whose program runs on two cores, as on a small
# machine or in a container: the first two cores this runner may use (the
# first n: run_e2e.cmake's "// cores: <n>" starts the program on them), and
# a loop that holds every thread of the program in WORK to them for 150 s
# (threads made later inherit it).
#   cores=$(two_cores)            cores=$(first_cores 1)
#   hold_program_to "$cores" "$work" "$pid_file"
first_cores() {
    taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ if (NF == 2) for (i = $1; i <= $2; ++i) print i; else print $1 }' | head -"$1" | paste -sd,
}

two_cores() { first_cores 2; }

hold_program_to() {
    local cores=$1 work=$2 pid_file=$3
    setsid bash -c "for _ in \$(seq 1 1500); do
            for pid in \$(pgrep -f -- '--user-data $work/data'); do taskset -a -cp '$cores' \"\$pid\" >/dev/null 2>&1; done
            sleep 0.1
        done" </dev/null >/dev/null 2>&1 &
    echo $! >"$pid_file"
}
