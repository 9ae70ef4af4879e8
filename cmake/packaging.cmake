# Installation and packages, all named by the project's version.
#
# Linux (make install, make package): the three programs, their manual pages
# compressed, and the README, the sysop's guide, the changelog, the copyright
# and the examples (a crontab line, a logrotate file) in share/doc/corvane;
# cpack -G DEB makes the Debian package of the same.
# Windows (make windows-package): a zip of the three .exe files, README.txt,
# the sysop's guide, the manual pages as plain text and the licence, all with
# Windows line ends.
include(GNUInstallDirs)
set(CORVANE_PROGRAMS missions Pellork corvane-show)
set(CORVANE_MAN_PAGES missions.6 Pellork.6 corvane-show.1)
set(CORVANE_MAINTAINER "Corvane maintainers <maintainers@corvane.org>")
set(staged ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})

# The newest entry of the changelog names the release being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT newest MATCHES "^corvane \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry (${newest}) is not for "
                      "version ${PROJECT_VERSION}; add an entry for it")
endif()

if(WIN32)
  install(TARGETS ${CORVANE_PROGRAMS} RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${staged}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${staged}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/doc/sysop.md ${staged}/sysop.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${staged}/README.txt ${staged}/LICENSE.txt ${staged}/sysop.txt DESTINATION .)
  # The manual pages as plain text, rendered by the build machine's man.
  find_program(CORVANE_MAN man)
  if(CORVANE_MAN)
    set(texts)
    foreach(page ${CORVANE_MAN_PAGES})
      get_filename_component(name ${page} NAME_WLE)
      add_custom_command(
        OUTPUT ${staged}/${name}.txt
        COMMAND ${CMAKE_COMMAND} -DMAN=${CORVANE_MAN} -DPAGE=${PROJECT_SOURCE_DIR}/man/${page}
                -DOUT=${staged}/${name}.txt -P ${PROJECT_SOURCE_DIR}/cmake/render-man-page.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_SOURCE_DIR}/cmake/render-man-page.cmake
        VERBATIM)
      list(APPEND texts ${staged}/${name}.txt)
    endforeach()
    add_custom_target(man_page_texts ALL DEPENDS ${texts})
    install(FILES ${texts} DESTINATION .)
  else()
    message(WARNING "man not found: the zip will hold no manual pages")
  endif()

  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME corvane-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME corvane-${PROJECT_VERSION}-win32)
  endif()
else()
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane)
  install(TARGETS ${CORVANE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped installation (cpack, cmake --install --strip) leaves out the
  # compiler's notes too, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      foreach(program ${CORVANE_PROGRAMS})
        execute_process(
          COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
          RESULT_VARIABLE status)
        if(status)
          message(FATAL_ERROR \"could not strip \${program}\")
        endif()
      endforeach()
    endif()")

  # Manual pages and the changelog compressed, without a time stamp, as
  # Debian wants them.
  find_program(CORVANE_GZIP gzip REQUIRED)
  set(compressed)
  list(TRANSFORM CORVANE_MAN_PAGES PREPEND man/ OUTPUT_VARIABLE pages)
  foreach(file ${pages} packaging/changelog)
    get_filename_component(name ${file} NAME)
    add_custom_command(
      OUTPUT ${staged}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${file} ${staged}/${name}
      COMMAND ${CORVANE_GZIP} -9nf ${staged}/${name}
      DEPENDS ${PROJECT_SOURCE_DIR}/${file}
      VERBATIM)
    list(APPEND compressed ${staged}/${name}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${staged}/missions.6.gz ${staged}/Pellork.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${staged}/corvane-show.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The copyright file in Debian's machine-readable format, with the
  # licence's own text.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(FIND "${license}" "Permission is hereby granted" start)
  string(SUBSTRING "${license}" ${start} -1 license)
  string(STRIP "${license}" license)
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " CORVANE_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${staged}/copyright @ONLY)
  install(FILES README.md doc/sysop.md ${staged}/copyright ${staged}/changelog.gz
          DESTINATION ${docdir})
  install(FILES doc/examples/crontab doc/examples/logrotate DESTINATION ${docdir}/examples)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The programs are tools for the sysop of a game, run from scripts and
  # cron, not games the players play: utils, with the programs in /usr/bin,
  # which is on every PATH (/usr/games is not on root's nor on cron's).
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/description description)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvane authors")
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mission generator and editor for Trade Wars 2002 games")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
