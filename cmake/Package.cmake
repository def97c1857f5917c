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
set(KORVEL_MAINTAINER "Korvel maintainers <maintainers@users.noreply.c-seed-4df8b708.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries found by shlibdeps: pkexec, which starts the route helper with the right to
# change routes (and brings polkitd), and Qt's Wayland platform plugin, without which a Wayland
# session can show the dialog only through XWayland. libseccomp2 is named too, so that the
# package is right whether or not this build's helper links it (shlibdeps names it when it does).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec, qt6-wayland, libseccomp2")
# The folders in the package are 0755 whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KORVEL_FOLDER_PERMISSIONS})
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

# Debian's documentation of every package, installed by `cmake --install` too: the copyright file
# in the machine-readable format, its licence text taken from LICENSE, and the changelog.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KORVEL_LICENSE)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" KORVEL_LICENSE "${KORVEL_LICENSE}")
string(STRIP "${KORVEL_LICENSE}" KORVEL_LICENSE)
string(REGEX REPLACE "\n\n" "\n.\n" KORVEL_LICENSE "${KORVEL_LICENSE}")
string(REGEX REPLACE "\n" "\n " KORVEL_LICENSE "${KORVEL_LICENSE}")
file(READ ${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in KORVEL_COPYRIGHT)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright "${KORVEL_COPYRIGHT} ${KORVEL_LICENSE}\n")
string(TIMESTAMP KORVEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(korvel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
# One file a rule: the install's preflight reads each rule's files from its one line.
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
