# packaging.cmake: CPack settings. On Linux `cpack` in the build tree makes a
# Debian package and a .tar.gz; configured with the MinGW-w64 toolchain it
# makes a .zip of one folder: the two .exe files, the example, README.txt, the
# manual pages as HTML and LICENSE.txt (cmake/docs.cmake).

set(CPACK_PACKAGE_NAME velmora-tools)
set(CPACK_PACKAGE_VENDOR "The velmora-tools developers")
set(CPACK_PACKAGE_CONTACT "Velmora tools developers <velmora-tools@example.org>"
    CACHE STRING "Maintainer of the packages: name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "normalise Event and White tags of PGN endgame study databases")
set(CPACK_PACKAGE_DESCRIPTION
    "Two console tools for PGN databases of chess endgame studies kept in the
Velmora conventions. Each copies a database line by line to new.pgn and
rewrites one kind of tag line on the way: evfix replaces the abbreviated
source in Event tags by its full name from a conversion file, whfix regroups
the composer names in White tags into surnames and initials.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The zip holds one folder named after the package, ready to unpack anywhere.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

# Debian package.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants its manual pages and changelog compressed and the licence in its
# copyright file, a plain install and the .tar.gz do not (they get LICENSE.txt):
# the DEB generator alone turns on the Debian layout.
if(CMAKE_VERSION VERSION_LESS 3.21)
  message(WARNING "CPack before 3.21 cannot pass settings to the install step: "
                  "the .deb will lack its changelog, its copyright file and compressed "
                  "manual pages, and hold LICENSE.txt")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/packaging-per-generator.cmake)
if(NOT WIN32)
  string(TIMESTAMP VELMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
                 ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
  install(CODE "set(VELMORA_CHANGELOG \"${CMAKE_BINARY_DIR}/packaging/changelog\")
                set(VELMORA_COPYRIGHT \"${PROJECT_SOURCE_DIR}/packaging/copyright\")
                set(VELMORA_BINDIR \"${VELMORA_INSTALL_BINDIR}\")
                set(VELMORA_DOCDIR \"${VELMORA_INSTALL_DOCDIR}\")
                set(VELMORA_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
                set(VELMORA_OBJCOPY \"${CMAKE_OBJCOPY}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/debian-layout.cmake)
endif()

include(CPack)
