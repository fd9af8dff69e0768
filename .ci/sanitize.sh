#!/bin/bash
# CI: the whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report aborts the process that made it, so
# the test that ran it fails; the log is searched for reports as well, for a
# process whose status no test looks at. Skipped under the sanitizers, and
# only there: the out-of-memory runs under an address-space limit, which the
# sanitizers' shadow memory cannot live with.
set -euo pipefail
cd "$(dirname "$0")/.."

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

# -O1 with line tables: reports keep file and line, and the build takes less
# than half the time of -O2 -g. The differential test runs 500 of its random
# cases here instead of 3000.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DVELMORA_SANITIZE=ON -DVELMORA_DIFFERENTIAL_CASES=500
cmake --build build-asan -j2
log=build-asan/ctest.log
status=0
# Two at a time, which takes about a quarter off this step and keeps the
# whole CI run well inside its time.
ctest --test-dir build-asan --output-on-failure -j2 2>&1 | tee "$log" || status=$?
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  echo "sanitizer report found in the test output" >&2
  status=1
fi
exit "$status"
