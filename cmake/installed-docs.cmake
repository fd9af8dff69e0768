# installed-docs.cmake: the documents that the packages install beside the
# programs. The installed README is README.md with its Linux or its Windows
# blocks (cmake/doc-file.cmake), and begins with what to type after
# installing instead of the source tree's build commands. The Windows zip is
# one folder that converts its example in place: programs, example,
# README.txt (the guide for Windows users), the manual pages as HTML (man/)
# and LICENSE.txt, every text with CR LF.

set(doc_file ${CMAKE_CURRENT_LIST_DIR}/doc-file.cmake)
if(WIN32)
  set(platform windows)
  set(readme_name README.txt)
  set(crlf ON)
else()
  set(platform linux)
  set(readme_name README.md)
  set(crlf OFF)
endif()
set(readme_start ${PROJECT_SOURCE_DIR}/packaging/readme-start-${platform}.md.in)
configure_file(${readme_start} ${CMAKE_BINARY_DIR}/packaging/readme-start.md @ONLY)
set(readme ${CMAKE_BINARY_DIR}/packaging/${readme_name})
add_custom_command(OUTPUT ${readme}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DPLATFORM=${platform}
          -DSTART=${CMAKE_BINARY_DIR}/packaging/readme-start.md -DOUT=${readme}
          -DCRLF=${crlf} -P ${doc_file}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/readme-start.md ${doc_file}
  VERBATIM)
set(installed_docs ${readme})

if(WIN32)
  set(licence ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt)
  add_custom_command(OUTPUT ${licence}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${licence}
            -DCRLF=ON -P ${doc_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${doc_file}
    VERBATIM)
  list(APPEND installed_docs ${licence})
  set(examples_dir ${VELMORA_INSTALL_DOCDIR})
else()
  # The .deb carries the licence in its copyright file (debian-layout.cmake),
  # the .tar.gz and a plain install as LICENSE.txt.
  install(CODE "if(NOT VELMORA_DEBIAN_LAYOUT)
    file(INSTALL \"${PROJECT_SOURCE_DIR}/LICENSE\" RENAME LICENSE.txt
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_DOCDIR}\")
  endif()")
  set(examples_dir ${VELMORA_INSTALL_DOCDIR}/examples)
endif()
add_custom_target(installed_docs ALL DEPENDS ${installed_docs})
install(FILES ${installed_docs} DESTINATION ${VELMORA_INSTALL_DOCDIR})
# Both files already end their lines in CR LF.
install(FILES examples/studies.pgn examples/evfix.txt DESTINATION ${examples_dir})
