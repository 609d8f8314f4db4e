# `cpack -G DEB` in the build folder makes orvane_<version>_<arch>.deb from the install rules.
# The libraries the program links come from dpkg-shlibdeps; the QML modules, plugins and libraries
# that it loads at run time (libheif) are named by hand, as no tool can see them in the binary.
set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Marrowfen")
set(CPACK_PACKAGE_CONTACT "Marrowfen <support@marrowfen.invalid>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop pictures from the tray")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "Orvane lives in the system tray. Its popover shows photo feeds; any photo
can become the desktop picture of one screen or of all screens. It keeps a
local picture library, can change the picture by itself at an interval, and
imports pictures dropped into its folder.")
# The version the program says of itself: the updater hands a package over only when its own
# "Version" is above the running program's.
set(CPACK_PACKAGE_VERSION "${ORVANE_VERSION}")
if(ORVANE_SITE_URL)
    set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVANE_SITE_URL}/go/home")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-shapes, qml6-module-qtquick-templates, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qml6-module-qtwebengine, \
qml6-module-qt-labs-lottieqt, qt6-image-formats-plugins, libheif1 (>= 1.15)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator, heif-gdk-pixbuf")

# What Debian asks of every package beside the program: the copyright file (machine-readable,
# with the licence of the font built into the program), the changelog of this native package and
# a manual page, the last two compressed without a name or time stamp.
set(package_dir ${CMAKE_BINARY_DIR}/package)
string(TIMESTAMP ORVANE_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP ORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
# The font's licence as a copyright-file paragraph: each line indented, empty lines as " .".
file(READ ${CMAKE_SOURCE_DIR}/resources/fonts/OFL.txt ORVANE_OFL_TEXT)
string(STRIP "${ORVANE_OFL_TEXT}" ORVANE_OFL_TEXT)
string(REGEX REPLACE "[ \t]+\n" "\n" ORVANE_OFL_TEXT "${ORVANE_OFL_TEXT}")
string(REPLACE "\n" "\n " ORVANE_OFL_TEXT " ${ORVANE_OFL_TEXT}")
string(REGEX REPLACE "\n \n" "\n .\n" ORVANE_OFL_TEXT "${ORVANE_OFL_TEXT}")
string(REGEX REPLACE "\n \n" "\n .\n" ORVANE_OFL_TEXT "${ORVANE_OFL_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/resources/package/copyright.in ${package_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/package/changelog.in ${package_dir}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/package/orvane.1.in ${package_dir}/orvane.1 @ONLY)
foreach(name changelog orvane.1)
    add_custom_command(OUTPUT ${package_dir}/${name}.gz
        COMMAND gzip -9nkf ${package_dir}/${name}
        DEPENDS ${package_dir}/${name}
        VERBATIM)
endforeach()
add_custom_target(orvane_package_docs ALL DEPENDS ${package_dir}/changelog.gz ${package_dir}/orvane.1.gz)
install(FILES ${package_dir}/copyright ${package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
install(FILES ${package_dir}/orvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
