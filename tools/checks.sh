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
