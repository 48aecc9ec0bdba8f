#!/bin/sh
# Runs every fuzz target of a build folder, at most JOBS at once:
#   run-fuzzers.sh <build-fuzz> <seconds> <jobs> [target...]
#   run-fuzzers.sh <build-fuzz> once <jobs> [target...]
# Each target starts from its seeds (tests/fuzz/corpus/<name>), the seeds
# too large to keep that tests/fuzz/generate/<name>.sh makes at run time
# (in <build-fuzz>/generated/<name>/), and, when it runs for a while, what
# earlier runs kept (<build-fuzz>/corpus/<name>), with its dictionary
# (tests/fuzz/dicts/<name>.dict) when it has one. "once" runs each seed
# once and stops: the smoke run of make test. Every run is held to
# FUZZ_RSS_MB (1024) of resident memory and FUZZ_MALLOC_MB (512) in one
# allocation, which a reader whose memory grows past its file's size many
# times over exceeds. A finding is kept in <build-fuzz>/findings/<name>/ and
# fails the run. The last lines of each target's log (executions per
# second, coverage) are printed at the end.
set -u
build=$1
seconds=$2
jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-$(cd "$here/corpus" && ls)}
rss=${FUZZ_RSS_MB:-1024}
malloc=${FUZZ_MALLOC_MB:-512}

run_one() {
    name=$1
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    : >"$build/fuzz_$name.log"
    generated=
    if [ -f "$here/generate/$name.sh" ]; then
        generated=$build/generated/$name
        rm -rf "$generated" && mkdir -p "$generated"
        sh "$here/generate/$name.sh" "$generated" >>"$build/fuzz_$name.log" 2>&1 || {
            echo 1 >"$build/fuzz_$name.rc"
            return
        }
    fi
    # A generated seed is read whole: libFuzzer cuts seeds to 1 MB unless told.
    longest=
    if [ -n "$generated" ]; then
        size=$(find "$generated" -type f -exec wc -c {} + | awk '$2 != "total" && $1 > m { m = $1 } END { print m + 0 }')
        longest="-max_len=$size"
    fi
    # A format with tokens has its dictionary in dicts/<name>.dict.
    dict=
    [ -f "$here/dicts/$name.dict" ] && dict="-dict=$here/dicts/$name.dict"
    if [ "$seconds" = once ]; then
        how="-runs=0"
        kept=
    else
        how="-max_total_time=$seconds"
        kept=$build/corpus/$name
    fi
    # detect_leaks: a leak found is a finding like any other (but those of
    # leaks.supp).
    ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$here/leaks.supp" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz_$name" $dict $how $longest -rss_limit_mb="$rss" -malloc_limit_mb="$malloc" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name/" $kept "$here/corpus/$name" $generated \
        >>"$build/fuzz_$name.log" 2>&1
    echo $? >"$build/fuzz_$name.rc"
}

# At most JOBS targets at once, counted by slots in a pipe of the run's
# own: a target takes a slot before it starts and gives it back as it ends,
# so that the run waits on its own children and never polls process ids,
# which the system gives out again once they end.
slots=$(mktemp -d "${TMPDIR:-/tmp}/run-fuzzers.XXXXXX")
mkfifo "$slots/slots"
exec 3<>"$slots/slots"
rm -rf "$slots"
n=0
while [ "$n" -lt "$jobs" ]; do
    echo >&3
    n=$((n + 1))
done
for name in $targets; do
    read -r _ <&3
    (
        trap 'echo >&3' EXIT
        run_one "$name" 3>&-
    ) &
done
wait
exec 3>&-

failed=0
for name in $targets; do
    rc=$(cat "$build/fuzz_$name.rc" 2>/dev/null || echo 1)
    execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/fuzz_$name.log" | grep -o '[0-9]*$')
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$name.log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/fuzz_$name.log" | tail -1)
    corpus=$(ls "$build/corpus/$name" 2>/dev/null | wc -l)
    echo "fuzz_$name: exit $rc, ${runs:-?} runs, ${execs:-?} exec/s, ${cov:-cov ?}, corpus $corpus"
    [ "$rc" = 0 ] || { failed=1; tail -n 30 "$build/fuzz_$name.log"; }
done
exit $failed
