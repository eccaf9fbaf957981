# Runs at install time (see ZerkalonInstall.cmake), when the final prefix is
# known: makes the links in bin/, writes the desktop entry and marks a
# program folder under a system prefix.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(appdir "${CMAKE_INSTALL_PREFIX}/${ZK_APPDIR}")

foreach(program IN LISTS ZK_PROGRAMS)
  set(link "${root}/${ZK_BINDIR}/${program}")
  # Relative, so the installed tree can be moved or packaged as a whole.
  file(RELATIVE_PATH target "${CMAKE_INSTALL_PREFIX}/${ZK_BINDIR}" "${appdir}/${program}")
  file(MAKE_DIRECTORY "${root}/${ZK_BINDIR}")
  file(REMOVE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  message(STATUS "Installing: ${link} -> ${target}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
endforeach()

list(FIND ZK_PROGRAMS zerkalon has_window_program)
if(has_window_program GREATER -1)
  # Exec names the program in its folder, so the menu works whether or not
  # bin/ is on the search path. Quoted for prefixes with blanks; inside the
  # quotes \, ", ` and $ are escaped, and a backslash once more for the file;
  # % is the field-code sign.
  set(exec "${appdir}/zerkalon")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(ZK_EXEC "\"${exec}\"")
  file(READ "${ZK_DESKTOP_TEMPLATE}" entry)
  string(CONFIGURE "${entry}" entry @ONLY)
  set(desktop "${root}/${ZK_DATADIR}/applications/zerkalon.desktop")
  file(WRITE "${desktop}" "${entry}")
  message(STATUS "Installing: ${desktop}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop}")
endif()

# A program folder under a system prefix belongs to the package manager or
# the administrator: the mark tells the programs never to write into it,
# whoever runs them (see storage/app_dir.h). Elsewhere (the home folder, a
# portable copy) settings stay beside the programs.
set(mark "${root}/${ZK_APPDIR}/${ZK_SYSTEM_MARK}")
cmake_path(NORMAL_PATH CMAKE_INSTALL_PREFIX OUTPUT_VARIABLE prefix)
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  file(WRITE "${mark}" "Installed for all users: settings and own files live in each user's ~/.config/zerkalon.\n")
  message(STATUS "Installing: ${mark}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${mark}")
else()
  file(REMOVE "${mark}")
endif()
