#!/bin/sh
# run-fuzzers.sh over fake targets in a build folder of the test's own
# (each a script that notes itself running, sleeps a little and exits, one
# with a finding): every target runs, never more than JOBS at once, the
# finding fails the run with its log; and the run goes on as its own
# children end even when another process has taken the id an ended one
# had (in a PID namespace of its own, where the next id can be chosen:
# left out where user namespaces are not allowed).
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/runner-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fake <name> <exit code> <commands before its sleep>
fake() {
    cat >"$work/fuzz_$1" <<EOF
#!/bin/sh
mkdir "$work/running.$1" && ls -d "$work"/running.* | wc -l >>"$work/at-once"
echo "fuzz_$1 ran with \$*"
$3
sleep 0.3
rmdir "$work/running.$1"
exit $2
EOF
    chmod +x "$work/fuzz_$1"
}
for name in a b c e; do
    fake "$name" 0 ""
done
fake d 1 'echo "a finding of d"'
out=$(sh "$here/run-fuzzers.sh" "$work" once 2 a b c d e 2>&1)
rc=$?
[ "$rc" = 1 ] || fail "the finding did not fail the run (exit $rc)"
for name in a b c d e; do
    grep -q "fuzz_$name ran with .*-runs=0" "$work/fuzz_$name.log" || fail "fuzz_$name did not run"
done
echo "$out" | grep -q "fuzz_d: exit 1" && echo "$out" | grep -q "a finding of d" || fail "no report of d: $out"
echo "$out" | grep -q "fuzz_a: exit 0" || fail "no report of a: $out"
most=$(sort -n "$work/at-once" | tail -1)
[ "$most" -le 2 ] || fail "$most targets ran at once, of 2"

# The id of an ended target's runner taken by a process that lives on:
# fuzz_first hands its runner's id to a squatter, which waits for that
# runner to end, sets the namespace's next id just below it and starts a
# sleeper, until a sleeper has that id.
if unshare -Urpfm --mount-proc true 2>/dev/null; then
    rm -f "$work"/fuzz_* "$work/at-once"
    cat >"$work/squat" <<'EOF'
#!/bin/sh
gone=$1
while [ -d "/proc/$gone" ]; do sleep 0.05; done
for try in $(seq 200); do
    echo $((gone - 1)) >/proc/sys/kernel/ns_last_pid
    sleep 30 &
    [ $! = "$gone" ] && { echo taken >"$(dirname "$0")/taken"; wait; exit 0; }
    kill $!
done
EOF
    fake first 0 "setsid sh $work/squat \$PPID </dev/null >/dev/null 2>&1 &"
    fake second 0 ""
    unshare -Urpfm --mount-proc sh -c "timeout 20 sh '$here/run-fuzzers.sh' '$work' once 1 first second" >/dev/null 2>&1
    rc=$?
    [ -f "$work/taken" ] || echo "note: the squatter did not take the id; the run was judged without it"
    [ "$rc" = 0 ] || fail "the run did not end as its children ended (exit $rc)"
    grep -q "fuzz_second ran" "$work/fuzz_second.log" 2>/dev/null || fail "the second target never ran"
else
    echo "note: no user namespaces here; the reused id is not tried"
fi
[ "$failures" = 0 ] && echo "run-fuzzers: ok"
exit $((failures > 0))
