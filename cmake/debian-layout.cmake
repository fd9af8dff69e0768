# debian-layout.cmake: install step that runs only while cpack builds the
# Debian package. Debian wants the licence in its copyright file (the other
# packages carry LICENSE.txt instead), programs without compiler notes, and
# manual pages and the changelog compressed with gzip -9n (no name, no time
# stamp, so rebuilds give the same bytes).
if(NOT VELMORA_DEBIAN_LAYOUT)
  return()
endif()

# file(INSTALL) adds DESTDIR by itself; the gzip calls need the full path.
file(INSTALL ${VELMORA_CHANGELOG} ${VELMORA_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_PREFIX}/${VELMORA_DOCDIR})
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# The strip of the install step keeps the compiler's notes, which Debian drops.
file(GLOB programs ${root}/${VELMORA_BINDIR}/*)
foreach(file IN LISTS programs)
  execute_process(COMMAND ${VELMORA_OBJCOPY} --remove-section=.comment ${file}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy failed on ${file}")
  endif()
endforeach()

file(GLOB pages ${root}/${VELMORA_MANDIR}/man1/*.1)
foreach(file IN LISTS pages ITEMS ${root}/${VELMORA_DOCDIR}/changelog)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()
