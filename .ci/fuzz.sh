#!/bin/bash
# CI: build the libFuzzer targets with clang and run each for a bounded time
# from the seed corpus in fuzz/corpus/. New inputs go to a corpus in the build
# directory, never into the repository; a finding stops CI and leaves the
# input that caused it in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh

seconds_per_target=${VELMORA_FUZZ_SECONDS:-11}

# libFuzzer's runtime comes with clang's runtime libraries.
install_missing fuzz.sh cmake clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF
cmake --build build-fuzz -j2

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
mkdir -p build-fuzz/findings
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  echo "== $target: ${seconds_per_target}s"
  log=build-fuzz/$target.log
  status=0
  build-fuzz/fuzz/"$target" "$work" "$seeds" \
    -max_total_time="$seconds_per_target" -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
    -artifact_prefix=build-fuzz/findings/"$target"- -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$log" >&2
    echo "fuzz target $target found a fault; input in build-fuzz/findings/" >&2
    exit 1
  fi
done
