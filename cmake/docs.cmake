# docs.cmake: the documents installed beside the programs, made at configure
# time from the files of the tree, so that a change to one of them configures
# again:
# - each manual page with its ".so man/shared/NAME.man" lines replaced by
#   those files, as "soelim -r" does (man reads the installed page alone);
# - the HTML pages man/NAME.html and their style sheet, as they stand in the
#   tree (the guide check keeps them equal to what mandoc makes of the pages);
# - README.md, and LICENSE; for the Windows zip README.txt and LICENSE.txt,
#   CR LF ended, and README.html, which cmark-gfm renders.
# The README's links lead to man/NAME.html#SECTION, beside it in every package.

function(velmora_configure_depends)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()

# Writes TEXT to FILE with CR LF line ends, for the programs of Windows.
function(velmora_write_crlf file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

set(docs ${CMAKE_BINARY_DIR}/docs)
foreach(name IN LISTS VELMORA_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/man/${name}.1)
  if(NOT EXISTS ${page} OR NOT EXISTS ${PROJECT_SOURCE_DIR}/man/${name}.html)
    message(FATAL_ERROR "no manual page for ${name}: write man/${name}.1 and make man/${name}.html")
  endif()
  file(READ ${page} text)
  velmora_configure_depends(${page} ${PROJECT_SOURCE_DIR}/man/${name}.html)
  while(text MATCHES "\n\\.so ([^\n]*)\n")
    set(part ${CMAKE_MATCH_1})
    if(NOT part MATCHES "^man/shared/[a-z-]+\\.man$" OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${part})
      message(FATAL_ERROR "man/${name}.1: \".so ${part}\" takes in no file of man/shared/")
    endif()
    file(READ ${PROJECT_SOURCE_DIR}/${part} shared)
    string(REPLACE "\n.so ${part}\n" "\n${shared}" text "${text}")
    velmora_configure_depends(${PROJECT_SOURCE_DIR}/${part})
  endwhile()
  if(WIN32)
    install(FILES man/${name}.html DESTINATION ${VELMORA_INSTALL_DOCDIR}/man)
  else()
    file(WRITE ${docs}/man1/${name}.1 "${text}")
    install(FILES ${docs}/man1/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES man/${name}.html DESTINATION ${VELMORA_INSTALL_DOCDIR}/man)
  endif()
endforeach()
install(FILES man/manual-page.css DESTINATION ${VELMORA_INSTALL_DOCDIR}/man)
velmora_configure_depends(${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
  velmora_write_crlf(${docs}/README.txt "${readme}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  velmora_write_crlf(${docs}/LICENSE.txt "${licence}")
  install(FILES ${docs}/README.txt ${docs}/LICENSE.txt DESTINATION ${VELMORA_INSTALL_DOCDIR})
  # Only the zip needs cmark-gfm: without it the programs and their pages
  # still build, and installing stops.
  find_program(VELMORA_CMARK cmark-gfm)
  if(VELMORA_CMARK)
    execute_process(COMMAND ${VELMORA_CMARK} -e table ${PROJECT_SOURCE_DIR}/README.md
                    OUTPUT_VARIABLE body RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cmark-gfm failed on README.md")
    endif()
    file(READ ${PROJECT_SOURCE_DIR}/packaging/readme-page.html.in page)
    velmora_configure_depends(${PROJECT_SOURCE_DIR}/packaging/readme-page.html.in)
    string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" page "${page}")
    string(REPLACE "<!-- README -->\n" "${body}" page "${page}")
    velmora_write_crlf(${docs}/README.html "${page}")
    install(FILES ${docs}/README.html DESTINATION ${VELMORA_INSTALL_DOCDIR})
  else()
    install(CODE "message(FATAL_ERROR \"cmark-gfm not found (it makes README.html of the zip): apt-get install cmark-gfm, then configure again\")")
  endif()
  install(FILES examples/studies.pgn examples/evfix.txt DESTINATION ${VELMORA_INSTALL_DOCDIR})
else()
  install(FILES README.md DESTINATION ${VELMORA_INSTALL_DOCDIR})
  # The .deb carries the licence in its copyright file (debian-layout.cmake),
  # the .tar.gz and a plain install as LICENSE.txt.
  install(CODE "if(NOT VELMORA_DEBIAN_LAYOUT)
    file(INSTALL \"${PROJECT_SOURCE_DIR}/LICENSE\" RENAME LICENSE.txt
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_DOCDIR}\")
  endif()")
  # Both files already end their lines in CR LF.
  install(FILES examples/studies.pgn examples/evfix.txt DESTINATION ${VELMORA_INSTALL_DOCDIR}/examples)
endif()
