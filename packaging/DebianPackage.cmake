# `cpack` in the build folder makes quillmark_<version>_<architecture>.deb from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of Pocket PC Word documents to RTF")
# Debian shows the long description as is, so its lines are kept short here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quillmark opens the Pocket PC Word documents (*.pwd) kept in old handheld"
  "archives and writes each one beside itself as a Rich Text Format file that"
  "any word processor reads. Everything after the document's five-byte header"
  "is copied unchanged."
  "The package brings the desktop program quillmark and the batch converter"
  "quillmark-convert.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMARK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' own packages, worked out by dpkg-shlibdeps from what the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window asks for Tahoma, which Debian lacks; DejaVu Sans is its stand-in. Qt's Wayland plugin
# is what a Wayland-only session needs to show the window at all; an X11 desktop does without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
include(CPack)
