#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for SECONDS
# (default 60), one after another, from its seeds (fuzz/seeds/<name>) and the corpus it grew
# before (build-fuzz/corpus/<name>). Fails when a target finds a crash, a leak, undefined
# behaviour, a time-out or excess memory; the input that did it is kept in build-fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS] [NAME...]      e.g. scripts/fuzz.sh 30 blurhash heif_header
# ORVANE_FUZZ_BUILD sets the build folder, ORVANE_FUZZ_JOBS the build's parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${ORVANE_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${ORVANE_FUZZ_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORVANE_FUZZ=ON "${launcher[@]}"
fi
cmake --build "$build" -j "$jobs"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(find "$root/fuzz" -maxdepth 1 -name '*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi

failed=()
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    crashes="$build/crashes"
    mkdir -p "$corpus" "$crashes"
    echo "fuzz: $name for ${seconds}s"
    # The HEIF readers' inputs must hold grids of many tiles, each tile an item of its own: far
    # more than libFuzzer's default length (its longest seed).
    case "$name" in
    heif_header | heif_decode) longest=(-max_len=65536) ;;
    *) longest=() ;;
    esac
    # New inputs go to the first folder (the grown corpus); the seeds are only read.
    if ! ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}" \
        "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${longest[@]}" \
        -print_final_stats=1 -artifact_prefix="$crashes/$name-" "$corpus" "$root/fuzz/seeds/$name" \
        >"$build/fuzz-$name.log" 2>&1; then
        failed+=("$name")
        tail -n 60 "$build/fuzz-$name.log"
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$build/fuzz-$name.log" | tail -n 3 || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: FAILED: ${failed[*]} (inputs in $build/crashes, logs in $build/fuzz-*.log)" >&2
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran ${seconds}s without a finding"
