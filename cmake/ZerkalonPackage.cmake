# `cpack -G DEB` in the build folder makes the Debian package: the install of
# ZerkalonInstall.cmake with prefix /usr, stripped, its library dependencies
# found by dpkg-shlibdeps.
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core, hunspell-ru, hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
