# The Debian package, built by `cpack` in the build directory (or `cmake --build . --target
# package`): korvel_<version>_<arch>.deb, installing under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see and change the IPv4 routing table in a dialog")
# Installs through DESTDIR with the prefix /usr itself, so that the install rules see the prefix
# the package installs to: the polkit action and the desktop entry name the programs by those paths.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Korvel maintainers <maintainers@users.noreply.c-seed-4df8b708.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries found by shlibdeps: pkexec, which starts the route helper with the right to
# change routes (and brings polkitd), and Qt's Wayland platform plugin, without which a Wayland
# session can show the dialog only through XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvel shows the machine's IPv4 addresses with their gateways, lists the whole
forwarding table (every table, every next hop) into a log, and adds or removes
routes to class-A networks N.0.0.0/8 through a chosen adapter's gateway. Routes
added through its route handler are deleted again when the dialog closes.
.
It talks to the kernel over rtnetlink. The dialog runs as the user and lists
routes itself; route changes go to a small helper, korvel-route-helper, the
only part that runs as root, which pkexec starts after an administrator's
password (polkit action org.korvel.route-helper). The helper deletes the route
handler's routes if the dialog is killed.")

include(CPack)
