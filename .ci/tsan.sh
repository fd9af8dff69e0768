#!/bin/bash
# CI: the whole test suite once more, built with ThreadSanitizer (clang), for
# the reader and writer threads of the io layer. The first report aborts the
# process that made it, so the test that ran it fails; the log is searched for
# reports as well, for a process whose status no test looks at. Skipped here,
# as under the other sanitizers: the out-of-memory runs under an address-space
# limit, which ThreadSanitizer's shadow memory cannot live with.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/common.sh
install_missing tsan clang llvm

# abort_on_error: a report ends the process with SIGABRT, which every check of
# a run's status and signal sees (without it, status 66). A run ends with
# _exit, which takes the io threads with it unjoined and runs no destructors:
# so no report of a thread never joined (report_thread_leaks), and no sleep of
# a second at each exit for threads that outlive the main one
# (atexit_sleep_ms), which would add minutes to the tests.
export TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:report_thread_leaks=0:atexit_sleep_ms=0

# A report names functions and lines through llvm-symbolizer, a process that
# ThreadSanitizer starts with the program's environment. In a row with a fault
# it would load the fault library too, fail its own writes to the program and
# leave the row hanging without a report: it is started without the library.
llvm_symbolizer=$(command -v llvm-symbolizer)
symbolizer=$PWD/build-tsan/symbolizer/llvm-symbolizer
mkdir -p "$(dirname "$symbolizer")"
printf '#!/bin/sh\nunset LD_PRELOAD\nexec %s "$@"\n' "$llvm_symbolizer" >"$symbolizer"
chmod +x "$symbolizer"
TSAN_OPTIONS+=:external_symbolizer_path=$symbolizer

# -O1 with line tables, as in sanitize.sh. The differential test runs 300 of
# its random cases here instead of 3000.
CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DVELMORA_TSAN=ON -DVELMORA_DIFFERENTIAL_CASES=300
cmake --build build-tsan -j2
log=build-tsan/ctest.log
e2e_log=build-tsan/e2e.log
status=0
# The end-to-end rows in one e2e_tests process, with the filter its ctest
# tests are made with (e2e/CMakeLists.txt), and ctest for everything else:
# under ThreadSanitizer, building the case table at the start of each process
# costs more than a second, which ctest would pay once a row.
ctest --test-dir build-tsan --output-on-failure -E '^(Linux/|CaseTable\.)' 2>&1 | tee "$log" ||
  status=$?
(cd build-tsan/e2e && ./e2e_tests --gtest_filter='Linux/*:CaseTable.*') 2>&1 | tee "$e2e_log" ||
  status=1
# A filter that matches nothing passes; the table has hundreds of rows.
if ! grep -qE '^\[==========\] [1-9][0-9]* tests? from .* ran\.' "$e2e_log"; then
  echo "e2e_tests ran no row" >&2
  status=1
fi
if grep -qE 'WARNING: ThreadSanitizer|ThreadSanitizer:' "$log" "$e2e_log"; then
  echo "ThreadSanitizer report found in the test output" >&2
  status=1
fi
exit "$status"
