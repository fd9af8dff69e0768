# installed-docs.cmake: the documents that the packages install beside the
# programs. The installed README is README.md with its Linux or its Windows
# blocks (cmake/doc-file.cmake), and begins with what to type after
# installing instead of the source tree's build commands: README.md for
# Linux, README.html for Windows (rendered by cmark-gfm, to read in a web
# browser). The Windows zip is one folder that converts its example in
# place: programs, example, README.html (the guide for Windows users), a
# short README.txt (what the folder holds and the first commands), the
# manual pages as HTML (man/) and LICENSE.txt, every text with CR LF.

set(doc_file ${CMAKE_CURRENT_LIST_DIR}/doc-file.cmake)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(installed_docs "")
if(WIN32)
  set(platform windows)
  set(readme_name README.html)
  set(crlf ON)
  # Only the zip needs cmark-gfm: a Windows build without it still builds
  # the programs and their pages, and stops at install or cpack.
  find_program(VELMORA_CMARK cmark-gfm)
  set(make_readme ${VELMORA_CMARK})
  if(VELMORA_CMARK)
    configure_file(${packaging}/readme-page.html.in ${CMAKE_BINARY_DIR}/packaging/readme-page.html @ONLY)
    set(readme_options -DCMARK=${VELMORA_CMARK} -DPAGE=${CMAKE_BINARY_DIR}/packaging/readme-page.html)
    set(readme_depends ${CMAKE_BINARY_DIR}/packaging/readme-page.html)
  else()
    message(STATUS "cmark-gfm not found: README.html of the zip cannot be made, so installing and cpack stop (apt-get install cmark-gfm)")
    install(CODE "message(FATAL_ERROR \"cmark-gfm not found (it makes README.html of the zip): apt-get install cmark-gfm, then configure again\")")
  endif()
  # README.txt: a short note for those who open it first.
  configure_file(${packaging}/readme-windows.txt.in ${CMAKE_BINARY_DIR}/packaging/readme-windows.txt @ONLY)
  set(note ${CMAKE_BINARY_DIR}/packaging/README.txt)
  add_custom_command(OUTPUT ${note}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_BINARY_DIR}/packaging/readme-windows.txt -DOUT=${note}
            -DCRLF=ON -P ${doc_file}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/readme-windows.txt ${doc_file}
    VERBATIM)
  list(APPEND installed_docs ${note})
else()
  set(platform linux)
  set(readme_name README.md)
  set(crlf OFF)
  set(make_readme ON)
  set(readme_options "")
  set(readme_depends "")
endif()
set(readme_start ${packaging}/readme-start-${platform}.md.in)
configure_file(${readme_start} ${CMAKE_BINARY_DIR}/packaging/readme-start.md @ONLY)
if(make_readme)
  set(readme ${CMAKE_BINARY_DIR}/packaging/${readme_name})
  add_custom_command(OUTPUT ${readme}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DPLATFORM=${platform}
            -DSTART=${CMAKE_BINARY_DIR}/packaging/readme-start.md ${readme_options} -DOUT=${readme}
            -DCRLF=${crlf} -P ${doc_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/packaging/readme-start.md
            ${readme_depends} ${doc_file}
    VERBATIM)
  list(APPEND installed_docs ${readme})
endif()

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
