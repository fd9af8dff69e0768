# options.cmake: the compiler and linker options of every target, as INTERFACE
# targets that each target links, instead of flags set for the whole tree.
#   velmora_warnings  the warnings, for everything we compile
#   velmora_options   the warnings, plus sanitizers, fuzzing instrumentation,
#                     hardening and the self-contained Windows link, for the
#                     product code and the tests that run it

add_library(velmora_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(velmora_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

add_library(velmora_options INTERFACE)
target_link_libraries(velmora_options INTERFACE velmora_warnings)

# Self-contained Windows programs: libgcc and libstdc++ linked in,
# so only system DLLs are imported; a release build leaves out the symbols,
# which would more than triple the size of each program.
if(MINGW)
  target_link_options(velmora_options INTERFACE -static $<$<CONFIG:Release>:-s>)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the
# process. Tests that cannot work under them (an address-space limit against
# the sanitizers' shadow memory) skip themselves on VELMORA_SANITIZED.
# The check of virtual calls (vptr) is left out: it needs a descriptor of its
# own at the first call, which the rows that run the programs at their
# descriptor limit do not leave it, and it then reports a sound call.
if(VELMORA_SANITIZE)
  target_compile_options(velmora_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(velmora_options INTERFACE -fsanitize=address,undefined -fno-sanitize=vptr
    -fno-sanitize-recover=all)
  target_compile_definitions(velmora_options INTERFACE VELMORA_SANITIZED)
endif()

# libFuzzer: the libraries are instrumented for coverage and built with
# AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz targets link
# the fuzzer's main (fuzz/CMakeLists.txt).
if(VELMORA_FUZZ)
  target_compile_options(velmora_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g)
  target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

# Link-time optimisation of the release build: the driver's calls into the
# line files and the rewriters are inlined across files, which takes about a
# tenth off the instructions per byte. Not with the sanitizers or the fuzzer,
# whose instrumentation it would only hide.
if(NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT velmora_ipo LANGUAGES CXX)
  if(velmora_ipo)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()

# A cross-build's emulator (the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR),
# one word a line in the build folder: the CI script and the end-to-end tests
# start the programs through it, so it is written down once.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "\n" velmora_emulator_words "${CMAKE_CROSSCOMPILING_EMULATOR}")
  file(WRITE ${CMAKE_BINARY_DIR}/emulator.txt "${velmora_emulator_words}\n")
endif()
