# installed-docs.cmake: the documents that the packages install beside the
# programs. The installed README begins with what to type after installing
# instead of the source tree's build commands. The Windows zip is one folder
# that converts its example in place: programs, example, README.txt, the
# manual pages as HTML (man/) and the copyright, every text with CR LF.

set(doc_file ${CMAKE_CURRENT_LIST_DIR}/doc-file.cmake)
if(WIN32)
  set(readme_start ${PROJECT_SOURCE_DIR}/packaging/readme-start-windows.md.in)
  set(readme_name README.txt)
  set(crlf ON)
else()
  set(readme_start ${PROJECT_SOURCE_DIR}/packaging/readme-start-linux.md.in)
  set(readme_name README.md)
  set(crlf OFF)
endif()
configure_file(${readme_start} ${CMAKE_BINARY_DIR}/packaging/readme-start.md @ONLY)
set(readme ${CMAKE_BINARY_DIR}/packaging/${readme_name})
add_custom_command(OUTPUT ${readme}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md
          -DSTART=${CMAKE_BINARY_DIR}/packaging/readme-start.md -DOUT=${readme}
          -DCRLF=${crlf} -P ${doc_file}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/readme-start.md ${doc_file}
  VERBATIM)
set(installed_docs ${readme})

if(WIN32)
  set(copyright ${CMAKE_BINARY_DIR}/packaging/copyright.txt)
  add_custom_command(OUTPUT ${copyright}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/packaging/copyright -DOUT=${copyright}
            -DCRLF=ON -P ${doc_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_file}
    VERBATIM)
  list(APPEND installed_docs ${copyright})
  set(examples_dir ${VELMORA_INSTALL_DOCDIR})
else()
  install(FILES packaging/copyright DESTINATION ${VELMORA_INSTALL_DOCDIR})
  set(examples_dir ${VELMORA_INSTALL_DOCDIR}/examples)
endif()
add_custom_target(installed_docs ALL DEPENDS ${installed_docs})
install(FILES ${installed_docs} DESTINATION ${VELMORA_INSTALL_DOCDIR})
# Both files already end their lines in CR LF.
install(FILES examples/studies.pgn examples/evfix.txt DESTINATION ${examples_dir})
