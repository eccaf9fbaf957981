# cmake --install [--prefix <prefix>] puts Zerkalon in one program folder,
# <prefix>/lib/zerkalon: the programs with the default rules and dictionary
# beside them. Where that folder is writable for the user (an install for one
# user, e.g. prefix ~/.local) the programs keep their settings there; under
# the system prefixes /usr and /usr/local (the package too) it is marked and
# never written, and each user's settings and own files go to
# ~/.config/zerkalon (see storage/app_dir.h). Around it:
#   <prefix>/bin/<program>                        link into the program folder
#   <prefix>/share/applications/zerkalon.desktop  menu entry
#   <prefix>/share/icons/hicolor/<size>/apps/zerkalon.{svg,png}
#   <prefix>/share/man/man1/<program>.1.gz        manual pages
#   <prefix>/share/metainfo/<id>.metainfo.xml     AppStream metadata
#   <prefix>/share/doc/zerkalon/                  copyright, changelog
# The prefix may be chosen at install time; DESTDIR is honoured.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(ZERKALON_INSTALL_APPDIR "lib/zerkalon" CACHE STRING
    "Program folder, relative to the install prefix")
set(ZERKALON_PACKAGE_MAINTAINER "Zerkalon developers <zerkalon@example.org>" CACHE STRING
    "Maintainer named in the package and its changelog")

set(zerkalon_installed_programs zerkalon zerkalon-cli)
install(TARGETS ${zerkalon_installed_programs} RUNTIME DESTINATION ${ZERKALON_INSTALL_APPDIR})

# The default files as the build leaves them in its program folder.
install(FILES
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/default.zkp
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/default.zkw
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/unicode.zkp
  DESTINATION ${ZERKALON_INSTALL_APPDIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/zerkalon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The files made at build time: PNG icons rendered from the SVG, the manual
# pages and the changelog compressed as Debian keeps them, the version and
# date filled into the manual pages and the AppStream metadata.
find_program(ZERKALON_RSVG_CONVERT rsvg-convert REQUIRED)  # Debian: librsvg2-bin
find_program(ZERKALON_GZIP gzip REQUIRED)
set(zerkalon_generated ${CMAKE_BINARY_DIR}/generated)
string(TIMESTAMP ZK_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ZK_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
set(zerkalon_made_files "")
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${zerkalon_generated}/icons/${size}x${size}/zerkalon.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zerkalon_generated}/icons/${size}x${size}
    COMMAND ${ZERKALON_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_CURRENT_LIST_DIR}/zerkalon.svg
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/zerkalon.svg
    COMMENT "Rendering the ${size}x${size} icon")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND zerkalon_made_files ${png})
endforeach()

set(zerkalon_man_dir ${CMAKE_CURRENT_LIST_DIR}/../docs/man)
foreach(page zerkalon zerkalon-cli)
  configure_file(${zerkalon_man_dir}/${page}.1 ${zerkalon_generated}/man/${page}.1 @ONLY)
  list(APPEND zerkalon_compressed man/${page}.1)
  install(FILES ${zerkalon_generated}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${zerkalon_generated}/doc/changelog @ONLY)
list(APPEND zerkalon_compressed doc/changelog)
foreach(file ${zerkalon_compressed})
  # -n keeps the name and time out of the archive, so equal input gives equal bytes.
  add_custom_command(OUTPUT ${zerkalon_generated}/${file}.gz
    COMMAND ${ZERKALON_GZIP} -9nkf ${zerkalon_generated}/${file}
    DEPENDS ${zerkalon_generated}/${file}
    COMMENT "Compressing ${file}")
  list(APPEND zerkalon_made_files ${zerkalon_generated}/${file}.gz)
endforeach()
add_custom_target(zerkalon_desktop_files ALL DEPENDS ${zerkalon_made_files})

set(ZERKALON_APPSTREAM_ID org.example.zerkalon)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zerkalon.metainfo.xml
  ${zerkalon_generated}/${ZERKALON_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${zerkalon_generated}/${ZERKALON_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${zerkalon_generated}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zerkalon)

# Links and the menu entry depend on the prefix given at install time.
install(CODE "
  set(ZK_APPDIR \"${ZERKALON_INSTALL_APPDIR}\")
  set(ZK_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ZK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(ZK_PROGRAMS \"${zerkalon_installed_programs}\")
  set(ZK_SYSTEM_MARK \"system-install\")
  set(ZK_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/zerkalon.desktop.in\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZerkalonInstallLinks.cmake)
