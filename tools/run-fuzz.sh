#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time.
#   tools/run-fuzz.sh [seconds per target, default 60]
# Fails on any crash, failed check or sanitizer report. New inputs go to a corpus in the build
# directory; the committed seeds in fuzz/corpus are only read. TOLVANE_FUZZ_BUILD_DIR chooses
# another build directory (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "usage: $0 [seconds per target]" >&2; exit 2; }
build_dir=${TOLVANE_FUZZ_BUILD_DIR:-$root/build/fuzz}

# The preset asks for clang++; Debian's clang-14 package alone installs it as clang++-14.
configure=(--preset fuzz -B "$build_dir")
if ! command -v clang++ >/dev/null && command -v clang++-14 >/dev/null; then
    configure+=(-DCMAKE_CXX_COMPILER=clang++-14)
fi
cmake "${configure[@]}" >/dev/null
cmake --build "$build_dir" --target tolvane_fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
summary=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    name=${target#fuzz_}
    work=$build_dir/fuzz-run/$name
    mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
    seeds=("$root/fuzz/corpus/files")
    [[ -d $root/fuzz/corpus/$name ]] && seeds+=("$root/fuzz/corpus/$name")
    log=$work/fuzz.log

    echo "== $target: ${seconds}s"
    status=0
    TMPDIR=$work/tmp "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -dict="$root/fuzz/profile.dict" -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [[ $status -ne 0 ]] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz check failed|SUMMARY: ' "$log"; then
        echo "FAILED: $target (exit $status); see $log and $work/artifacts/" >&2
        grep -E 'ERROR:|runtime error:|fuzz check failed|SUMMARY:|Test unit written' "$log" | head -n 20 >&2 || true
        failed=1
        summary+=("$target: FAILED after ${runs:-?} executions")
    else
        summary+=("$target: ${runs:-?} executions in ${seconds}s, no failure")
    fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
