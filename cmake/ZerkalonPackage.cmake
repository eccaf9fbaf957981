# `cpack -G DEB` in the build folder makes the Debian packages, one per
# install component, with prefix /usr, stripped, their library dependencies
# found by dpkg-shlibdeps:
#   zerkalon          (programs) the programs, ZerkalonInstall.cmake's install
#   libzerkalon1      (library)  the shared library libzerkalon.so.1
#   libzerkalon-dev   (dev)      its headers, CMake package and zerkalon.pc
#   python3-zerkalon  (python)   the Python module
include_guard(GLOBAL)

# The package installs as a whole under /usr; DESTDIR staging keeps the
# install-time prefix /usr, so the menu entry names /usr/lib/zerkalon.
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGE_NAME zerkalon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZERKALON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find Russian words written with look-alike letters")
# Lines of at most 80 columns, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Zerkalon finds Russian words that are written only with Cyrillic letters"
  "whose shapes look like Latin ones and rewrites each with its Latin"
  "look-alikes, so that the word looks the same but is typed in Latin letters."
  "The user keeps a rules table, a dictionary of collected words and a source"
  "text; a search run turns the text into a list of converted words to review"
  "and add to the dictionary. The package holds the window program zerkalon"
  "and the command-line program zerkalon-cli.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries dpkg-shlibdeps finds: Qt's Russian translations, which
# give Qt's own dialogs and buttons their Russian texts, and the fonts the
# windows name (the fixed-pitch one with Cyrillic letters). Without them the
# program still runs, but with English buttons and a stand-in font. The
# Russian and English hunspell dictionaries are the lexicons restore and
# detect consult (libhunspell itself is found by dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library dev python)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME zerkalon)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libzerkalon${ZERKALON_SOVERSION})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzerkalon-dev)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zerkalon)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# Only the programs need Qt's translations and the fonts; the programs and the
# library both need the dictionaries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core, hunspell-ru, hunspell-en-us")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "hunspell-ru, hunspell-en-us")
set(zerkalon_library_exact "libzerkalon${ZERKALON_SOVERSION} (= ${PROJECT_VERSION})")
# The shared library's shlibs entry and the ldconfig trigger Debian asks for
# (instead of ldconfig called from maintainer scripts).
file(WRITE ${CMAKE_BINARY_DIR}/deb-library/shlibs
  "libzerkalon ${ZERKALON_SOVERSION} libzerkalon${ZERKALON_SOVERSION} (>= ${PROJECT_VERSION})\n")
file(COPY ${CMAKE_CURRENT_LIST_DIR}/deb-library/triggers DESTINATION ${CMAKE_BINARY_DIR}/deb-library)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    "${CMAKE_BINARY_DIR}/deb-library/shlibs;${CMAKE_BINARY_DIR}/deb-library/triggers")
# cpack adds ldconfig calls in postinst and postrm besides the trigger;
# they are taken out once the packages are built.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ZerkalonDebLdconfig.cmake)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${zerkalon_library_exact}")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
# The extension links libzerkalon, which dpkg-shlibdeps cannot see before
# that package is installed: its dependencies are named here.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "${zerkalon_library_exact}, python3 (>= 3.11), python3 (<< 3.12), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed")

# Every package names its copyright and changelog in its own doc folder.
foreach(component_package library:libzerkalon${ZERKALON_SOVERSION} dev:libzerkalon-dev python:python3-zerkalon)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/generated/doc/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# Each package's description under the one synopsis CPack gives them all
# (CPACK_PACKAGE_DESCRIPTION_SUMMARY), its first line saying what it holds.
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
string(JOIN "\n" CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "library to find Russian words written with look-alike letters"
  "libzerkalon is the engine of Zerkalon as a shared library: it finds Russian"
  "words written only with Cyrillic letters that look like Latin ones,"
  "rewrites them into their Latin look-alikes and back, and lists them, exactly"
  "as zerkalon-cli does.")
string(JOIN "\n" CPACK_DEBIAN_DEV_DESCRIPTION
  "library to find Russian words written with look-alike letters (development)"
  "The headers of libzerkalon (each one its manual), its CMake package"
  "(find_package(Zerkalon), target Zerkalon::zerkalon) and its pkg-config file.")
string(JOIN "\n" CPACK_DEBIAN_PYTHON_DESCRIPTION
  "Python module to find Russian words written with look-alike letters"
  "The module zerkalon finds Russian words written only with Cyrillic letters"
  "that look like Latin ones, rewrites them into their Latin look-alikes and"
  "back, and lists them, as zerkalon-cli does; zerkalon.dask runs the search"
  "over texts on a Dask cluster.")

include(CPack)
