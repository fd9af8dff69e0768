# hardening.cmake: the hardening that Debian expects of a packaged program,
# added to velmora_options (options.cmake). Fortified library calls need
# optimisation, so only the optimised build types get them (not Debug, nor
# None, which the sanitizer build uses with its own flags); the linker options
# exist only for ELF targets.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_definitions(velmora_options INTERFACE
    $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>:_FORTIFY_SOURCE=2>)
  target_link_options(velmora_options INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
