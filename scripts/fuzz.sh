#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target: first every input of its corpus once, whole (the regression
# inputs, and the shipped scenes and recorded sessions that seed the targets too), then fuzzing for SECONDS (default
# 30). New inputs go to build/fuzz/found/TARGET, crashing inputs to build/fuzz/crashes/, the full output to
# build/fuzz/TARGET.log. Skips, with a message, where clang's fuzzer runtime is missing.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_scene fuzz_store)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null ||
    ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "clang++ with its fuzzer runtime (clang, libclang-rt-14-dev) is missing: fuzzing skipped" >&2
    exit 0
fi

CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} scripts/build.sh fuzz "${targets[@]}"
mkdir -p build/fuzz/crashes
status=0
for t in "${targets[@]}"; do
    corpus=(fuzz/corpus/${t#fuzz_})
    [ "$t" = fuzz_scene ] && corpus+=(assets/scenes)
    [ "$t" = fuzz_store ] && corpus+=(tests/app/sessions)
    found=build/fuzz/found/$t
    log=build/fuzz/$t.log
    mkdir -p "$found"
    echo "== $t: its corpus once, then ${seconds} s of fuzzing" >&2
    # Inputs stay small while fuzzing (-max_len); the large regression inputs run whole in the first pass.
    seeds=()
    for dir in "${corpus[@]}"; do
        seeds+=("$dir"/*)
    done
    if ! { build/fuzz/fuzz/$t -artifact_prefix=build/fuzz/crashes/ "${seeds[@]}" &&
        build/fuzz/fuzz/$t -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
            -dict=fuzz/$t.dict -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/ "$found" "${corpus[@]}"; } \
        >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "== $t FAILED; the input is in build/fuzz/crashes/, the output in $log" >&2
        status=1
        continue
    fi
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" >&2 || true
done
exit $status
