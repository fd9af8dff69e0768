#!/bin/bash
# CI for the Windows programs: cross-build evfix.exe and whfix.exe with
# MinGW-w64 and run the Wine end-to-end tests, which compare them with the
# Linux programs. Ends with the tests' line "N passed, N failed". A Windows
# build also makes the HTML manual pages, with mandoc.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

need=()
for pkg in cmake g++ g++-mingw-w64-x86-64-posix wine wine64 mandoc; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

# The Linux programs to compare with: the main build's, or a build of our own.
linux_build=build
if [ ! -x "$linux_build/whfix" ] || [ ! -x "$linux_build/evfix" ]; then
  linux_build=build-linux
  cmake -S . -B "$linux_build" -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$linux_build" -j2 >/dev/null
fi

cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DVELMORA_TESTS=OFF -DVELMORA_WINE_HELPER=ON >/dev/null
cmake --build build-win -j2 >/dev/null
echo "Windows programs installed and built in $(( $(date +%s) - start )) s"

bash e2e/wine/wine_e2e.sh build-win "$linux_build"
