# `cpack -G DEB` in a Release tree makes dat-editor_VERSION_ARCH.deb: the files of
# `cmake --install` under /usr, its dependencies read from the binaries by dpkg-shlibdeps,
# and the changelog, copyright and compressed man pages that Debian asks for (added by
# DebianStaging.cmake to the staged tree only, so that `cmake --install` stays as it is).
#
# No maintainer scripts: dpkg's file triggers of shared-mime-info, desktop-file-utils and
# hicolor-icon-theme rebuild the MIME database, the desktop entries' cache and the hicolor
# icon cache whenever a package adds or removes files there, as they do for packages built
# with debhelper (whose dh_icons and dh_installmime add nothing for these folders).
include(GNUInstallDirs)

set(DAT_PACKAGE_MAINTAINER "DAT editor developers <dat-editor@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME dat-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "DAT editor developers")
set(CPACK_PACKAGE_CONTACT ${DAT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the pictures in game data archives")
# Lines of the long description as Debian shows it, at most 80 characters each.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A desktop editor, and dat-tool, its command-line companion, for the pictures\n"
  "inside a game's chunked data archives: 256-colour palettes, run-length-coded\n"
  "8-bit pictures and the index that names every chunk.\n"
  "\n"
  "It shows every picture in two zoomable views, paints pixels, replaces\n"
  "colours, mirrors pictures and changes palettes; it imports pictures from BMP,\n"
  "PNG, GIF and other files and exports them again. A failed save leaves the\n"
  "archive as it was. File managers show archives by their first pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DAT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's image format plugins are loaded at run time, so no binary names them: TGA, TIFF
# and WebP pictures are read through them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-image-formats-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)
# Read by DebianStaging.cmake, which runs inside cpack.
set(CPACK_DAT_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/dist/debian)
set(CPACK_DAT_MAN_DIR ${CMAKE_INSTALL_MANDIR})

include(CPack)
