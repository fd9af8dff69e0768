# Cross-build for 64-bit ARM Linux (aarch64) with the GNU cross compiler:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Debian: g++-aarch64-linux-gnu, and qemu-user to run what it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELMORA_AARCH64_TRIPLE aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${VELMORA_AARCH64_TRIPLE}-g++ REQUIRED)

# Debian's cross packages put the target's C library and headers here.
set(VELMORA_AARCH64_SYSROOT /usr/${VELMORA_AARCH64_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${VELMORA_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under qemu's user-mode emulator, which finds the
# target's shared libraries below the sysroot: ctest and the discovery of the
# GoogleTest cases start them through it.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${VELMORA_AARCH64_SYSROOT})
