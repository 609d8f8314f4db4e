# `cpack -G DEB` in the build folder makes orvane_<version>_<arch>.deb from the install rules.
# The libraries the program links come from dpkg-shlibdeps; the QML modules, plugins and libraries
# that it loads at run time (libheif) are named by hand, as no tool can see them in the binary.
set(CPACK_PACKAGE_NAME "orvane")
set(CPACK_PACKAGE_VENDOR "Marrowfen")
set(CPACK_PACKAGE_CONTACT "Marrowfen <support@marrowfen.invalid>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop pictures from the tray")
set(CPACK_PACKAGE_DESCRIPTION "Orvane lives in the system tray. Its popover shows photo feeds; any photo \
can become the desktop picture of one screen or of all screens. It keeps a local picture library, \
can change the picture by itself at an interval, and imports pictures dropped into its folder.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ORVANE_SITE_URL}/go/home")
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

set(CPACK_GENERATOR "DEB")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
