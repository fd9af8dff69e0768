# programs.cmake: velmora_view(), through which each library shows its
# headers, and velmora_add_program(), which makes a tag program of one folder:
# its rewriting library, the program, and its unit tests.

# velmora_view(TARGET FOLDER): makes the sources of FOLDER (relative to the
# source root) reachable as "FOLDER/name.h" to TARGET and to what links it
# publicly, and to nothing else.
function(velmora_view target folder)
  string(MAKE_C_IDENTIFIER ${folder} view_name)
  set(view ${CMAKE_BINARY_DIR}/views/${view_name})
  set(link ${view}/${folder})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  # A link left by an older layout of the tree is made again.
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} linked)
    if(NOT linked STREQUAL ${PROJECT_SOURCE_DIR}/${folder})
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

#   velmora_add_program(NAME
#     SOURCES file.cpp ...   the program's library (its TagProgram and rules)
#     TESTS file_test.cpp ...)
#
# The folder holds main.cpp, which makes the program and runs it. Its
# headers are reached as "NAME/file.h". The program goes to the top of the
# build tree, where the end-to-end tests, the guide checks and the packages
# find it by the name in VELMORA_PROGRAMS.
function(velmora_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "" "" "SOURCES;TESTS")
  add_library(${name}_program STATIC ${program_SOURCES})
  velmora_view(${name}_program ${name})
  target_link_libraries(${name}_program PUBLIC velmora_run velmora_check velmora_io velmora_text
    PRIVATE velmora_version velmora_options)

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_program velmora_options)
  # libstdc++ and libgcc linked in on Linux as on Windows: the program then
  # binds a few dozen symbols of the C library at start instead of some
  # thousand, which takes about half a millisecond off every run. Not under
  # the sanitizers or the fuzzer, whose run-time libraries expect the shared
  # ones.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
     AND NOT VELMORA_SANITIZE AND NOT VELMORA_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  if(VELMORA_TESTS AND program_TESTS)
    add_executable(${name}_tests ${program_TESTS})
    target_link_libraries(${name}_tests PRIVATE ${name}_program velmora_test_support
      velmora_options GTest::gtest_main)
    gtest_discover_tests(${name}_tests)
  endif()
endfunction()
