#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time.
#   tools/run-fuzz.sh [seconds per target, default 60]
# Fails on any crash, failed check or sanitizer report. TOLVANE_FUZZ_BUILD_DIR chooses another
# build directory (default build/fuzz).
#
# Each target fuzz/fuzz_<name>.cpp is found by its file name and keeps what its runs learn:
#   fuzz/corpus/<name>/   its corpus, kept in the repository: every run starts from it, and after
#                         the run it is replaced by the minimised union (libFuzzer -merge=1) of
#                         itself and what the run found. Commit it to keep the growth; a run that
#                         is not committed (CI's) changes nothing else.
#   fuzz/faults/<name>/   inputs that once found a fault; each run first replays them, and a run
#                         that finds a new fault copies its input there, to commit with the fix.
#   fuzz/fuzz_<name>.dict the target's own dictionary, for a target that reads another format than
#                         the data file (the declaration reader, say); such a target starts from
#                         its own corpus alone. Without one, a target reads data files: it gets
#                         fuzz/profile.dict and the hand-written data files in fuzz/corpus/files.
# A new target needs nothing more than its source file; its folders are made on its first run.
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

# Whether a libFuzzer log reports a fault.
found_fault() {
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz check failed|SUMMARY: ' "$1"
}

failed=0
summary=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    name=${target#fuzz_}
    binary=$build_dir/fuzz/$target
    work=$build_dir/fuzz-run/$name
    kept=$root/fuzz/corpus/$name
    faults=$root/fuzz/faults/$name
    rm -rf "$work/new" "$work/merged" "$work/artifacts"
    mkdir -p "$work/new" "$work/artifacts" "$work/tmp" "$kept"
    if [[ -f $root/fuzz/$target.dict ]]; then
        dict=$root/fuzz/$target.dict
        shared=()
    else
        dict=$root/fuzz/profile.dict
        shared=("$root/fuzz/corpus/files")
    fi
    read_only=("$kept" "${shared[@]}")
    [[ -d $faults ]] && read_only+=("$faults")
    log=$work/fuzz.log
    before=$(find "$kept" -type f | wc -l)

    # What once found a fault must stay fixed.
    if [[ -d $faults ]] && [[ -n $(find "$faults" -type f -print -quit) ]]; then
        status=0
        TMPDIR=$work/tmp "$binary" -timeout=10 $(find "$faults" -type f | sort) >"$work/faults.log" 2>&1 || status=$?
        if [[ $status -ne 0 ]] || found_fault "$work/faults.log"; then
            echo "FAILED: $target on an input that once found a fault; see $work/faults.log" >&2
            grep -E 'Running:|ERROR:|runtime error:|fuzz check failed|SUMMARY:' "$work/faults.log" | head -n 20 >&2 || true
            failed=1
            summary+=("$target: FAILED on fuzz/faults/$name")
            continue
        fi
    fi

    echo "== $target: ${seconds}s from $before kept inputs"
    status=0
    # New inputs go to the first folder, in the build directory; the others are only read.
    TMPDIR=$work/tmp "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -dict="$dict" -artifact_prefix="$work/artifacts/" "$work/new" "${read_only[@]}" >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [[ $status -ne 0 ]] || found_fault "$log"; then
        echo "FAILED: $target (exit $status); see $log and $work/artifacts/" >&2
        grep -E 'ERROR:|runtime error:|fuzz check failed|SUMMARY:|Test unit written' "$log" | head -n 20 >&2 || true
        mkdir -p "$faults"
        find "$work/artifacts" -type f -exec cp {} "$faults/" \;
        echo "the input is kept in fuzz/faults/$name/: commit it with the fix" >&2
        failed=1
        summary+=("$target: FAILED after ${runs:-?} executions")
        continue
    fi

    # The kept corpus becomes the smallest set that covers it and the run's finds together. The
    # shared seeds stand in the output first, so that nothing they cover is copied again; they
    # are taken out before it replaces the kept corpus.
    mkdir -p "$work/merged"
    for seed_folder in "${shared[@]}"; do
        cp "$seed_folder"/* "$work/merged/"
    done
    status=0
    TMPDIR=$work/tmp "$binary" -merge=1 -timeout=10 "$work/merged" "$kept" "$work/new" \
        >"$work/merge.log" 2>&1 || status=$?
    if [[ $status -ne 0 ]] || found_fault "$work/merge.log"; then
        echo "FAILED: $target: merging the corpus; see $work/merge.log" >&2
        failed=1
        summary+=("$target: FAILED in the merge")
        continue
    fi
    for seed_folder in "${shared[@]}"; do
        for seed in "$seed_folder"/*; do
            rm -f "$work/merged/$(basename "$seed")"
        done
    done
    rm -rf "$kept"
    mv "$work/merged" "$kept"
    after=$(find "$kept" -type f | wc -l)
    summary+=("$target: ${runs:-?} executions in ${seconds}s, no failure; kept corpus $before -> $after inputs")
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
