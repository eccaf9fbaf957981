# cmake --install [--prefix <prefix>] puts Zerkalon in one program folder,
# <prefix>/lib/zerkalon: the programs with the default rules and dictionary
# beside them. That folder is the program's own folder: it keeps its settings
# file there, so it must be writable for the user (install for one user with
# a prefix in the home folder, e.g. ~/.local). Around it:
#   <prefix>/bin/<program>                        link into the program folder
#   <prefix>/share/applications/zerkalon.desktop  menu entry
#   <prefix>/share/icons/hicolor/scalable/apps/zerkalon.svg
# The prefix may be chosen at install time; DESTDIR is honoured.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(ZERKALON_INSTALL_APPDIR "lib/zerkalon" CACHE STRING
    "Program folder, relative to the install prefix")

set(zerkalon_installed_programs "")
foreach(program zerkalon zerkalon-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${ZERKALON_INSTALL_APPDIR})
    list(APPEND zerkalon_installed_programs ${program})
  endif()
endforeach()

# The default files as the build leaves them in its program folder.
install(FILES
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/default.zkp
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/default.zkw
  ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/unicode.zkp
  DESTINATION ${ZERKALON_INSTALL_APPDIR}
  OPTIONAL)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/zerkalon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Links and the menu entry depend on the prefix given at install time.
install(CODE "
  set(ZK_APPDIR \"${ZERKALON_INSTALL_APPDIR}\")
  set(ZK_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ZK_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(ZK_PROGRAMS \"${zerkalon_installed_programs}\")
  set(ZK_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/zerkalon.desktop.in\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZerkalonInstallLinks.cmake)
