# `cpack -G DEB` in the build directory makes scurrimps_<version>_<arch>.deb
# of everything `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME scurrimps)
set(CPACK_PACKAGE_VENDOR "The Scurrimps authors")
# Where bugs are reported: the project's address (a name under .example,
# reserved for examples, until the project has a real one).
set(CPACK_PACKAGE_CONTACT "Scurrimps maintainers <bugs@scurrimps.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver and screen lock for X11 and Wayland with crawling insects")
set(CPACK_PACKAGE_DESCRIPTION [[
Scurrimps covers the X screen in black and lets up to 30 insects, the ziks,
crawl on it. With password protection on it is also a screen lock. It runs on
its own, started by xss-lock or xautolock, or as a display mode of
XScreenSaver and xsecurelock.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR under the prefix /usr, so that the PAM service goes
# to /etc/pam.d as on a real system; it is the administrator's to change.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/pam.d/scurrimps\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The linked libraries come from dpkg-shlibdeps. The ones opened only when
# first needed are named by hand: Xft on X11 (when a dialog draws text, with
# a font for it to find); libwayland-client and libwayland-cursor, FreeType
# and fontconfig on Wayland; libxkbcommon (keys of other scripts, Wayland's
# keyboard); PAM (the login check).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxft2, fonts-dejavu-core | fonts-liberation2 | fonts-freefont-ttf")
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libwayland-client0, libwayland-cursor0, libfreetype6, libfontconfig1")
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libxkbcommon0, libpam0g, libpam-runtime")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xss-lock | xautolock | xscreensaver | xsecurelock")

# `cpack --config CPackSourceConfig.cmake` packs the sources, not the builds.
# ([.] rather than an escaped dot: CPack writes the value into a file it reads again)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git(/|$)" "/build[^/]*/" "/out/")

include(CPack)
