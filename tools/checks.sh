# Shared by the check scripts: each check says ok or FAIL and the run goes on, so that one run
# lists every failure; the script ends with finish_checks.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
finish_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$1: $failures check(s) failed" >&2
        exit 1
    fi
}

# check_traced_start <trace> <strace pid> <stderr file> <catalog> <finder>
# Follows a program started under strace into <trace>: passes when <finder> (a function given the
# trace, printing the open of the catalog it finds, nothing else) sees the catalog opened within ten
# seconds, and when the program still runs a second later; then ends the program. Sets and clears
# program_pid, for a clean-up trap that ends a program left running.
check_traced_start() {
    local trace=$1 strace_pid=$2 stderr=$3 catalog=$4 finder=$5 opened=""
    for _ in $(seq 1 100); do
        opened=$("$finder" "$trace" 2>/dev/null || true)
        [ -n "$opened" ] && break
        kill -0 "$strace_pid" 2>/dev/null || break
        sleep 0.1
    done
    program_pid=$(head -n 1 "$trace" 2>/dev/null | cut -d' ' -f1)
    if [ -n "$opened" ]; then
        pass "opened $catalog: $opened"
    else
        fail "the program did not open $catalog; its catalog accesses: $(grep -F datatype.dat "$trace" || echo none)"
    fi
    sleep 1
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        pass "still running a second later"
    else
        fail "the program ended: $(cat "$stderr")"
    fi
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    wait "$strace_pid" 2>/dev/null || true
    program_pid=
}
