#!/bin/bash
# CI for the Windows programs: cross-build evfix.exe and whfix.exe with
# MinGW-w64, then run the end-to-end case table against them under Wine,
# with the cases that exist on Windows alone (the tests named Wine/...). A
# Windows build takes the HTML manual pages from the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
start=$(date +%s)

install_missing windows.sh cmake g++ libgtest-dev g++-mingw-w64-x86-64-win32 wine wine64

# The test program: the main build's, or a build of our own.
linux_build=$(host_e2e_build)

cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DVELMORA_TESTS=OFF -DVELMORA_WINE_HELPER=ON >/dev/null
cmake --build build-win -j2 >/dev/null
echo "Windows programs installed and built in $(( $(date +%s) - start )) s"

# Wine's prefix is made on first use, in build-win/wine-prefix; the tests
# keep one Wine server running for all their runs, ended here afterwards.
trap 'WINEPREFIX="$PWD/build-win/wine-prefix" wineserver -k 2>/dev/null || true' EXIT
VELMORA_WINDOWS_PROGRAMS=$PWD/build-win "$linux_build/e2e/e2e_tests" --gtest_filter='Wine/*' --gtest_brief=1
echo "Wine tests took $(( $(date +%s) - start )) s, the build included"
