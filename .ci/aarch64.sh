#!/bin/bash
# CI for 64-bit ARM Linux: cross-build evfix, whfix and the unit tests for
# aarch64, run the unit tests under qemu's user-mode emulator, then run the
# end-to-end case table against the aarch64 programs (the tests named
# Aarch64/...). Without the x86-64 vector instructions, the programs and the
# tests take the portable search and copy of core/io/line_scan.cpp, and char is
# unsigned there.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
start=$(date +%s)

install_missing aarch64.sh cmake g++ libgtest-dev googletest g++-aarch64-linux-gnu qemu-user

# The test program: the main build's, or a build of our own.
linux_build=$(host_e2e_build)

# The programs and the unit tests, GoogleTest built from its sources.
cmake --no-warn-unused-cli -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DVELMORA_TESTS=ON -DVELMORA_UNIT_TESTS_ONLY=ON >/dev/null
cmake --build build-aarch64 -j2 >/dev/null
echo "aarch64 programs and unit tests installed and built in $(( $(date +%s) - start )) s"

# Each unit-test program once under the emulator (ctest would start it once
# per test), as the toolchain file names it.
mapfile -t emulator < build-aarch64/emulator.txt
for program in $(find build-aarch64 -name '*_tests' -type f -perm -u+x | sort); do
  echo "$program"
  "${emulator[@]}" "$program" --gtest_brief=1
done

# The case table against the aarch64 programs. Its rows whose fault comes
# from the preloaded library are left out: the library is built for x86-64
# and would go into qemu instead of the program.
export VELMORA_AARCH64_PROGRAMS=$PWD/build-aarch64
rows=$("$linux_build/e2e/e2e_tests" --gtest_list_tests --gtest_filter='Linux/*' | grep -c '^  ' || true)
runs=$("$linux_build/e2e/e2e_tests" --gtest_list_tests --gtest_filter='Aarch64/*' | grep -c '^  ' || true)
if [ "$runs" -eq 0 ]; then
  echo "aarch64.sh: $linux_build/e2e/e2e_tests has no Aarch64 rows; build it again" >&2
  exit 1
fi
echo "Aarch64: $runs of the case table's $rows rows; $(( rows - runs )) take their fault from the preloaded library"
"$linux_build/e2e/e2e_tests" --gtest_filter='Aarch64/*' --gtest_brief=1
echo "aarch64 tests took $(( $(date +%s) - start )) s, the build included"
