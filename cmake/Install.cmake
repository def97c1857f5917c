# What `cmake --install` puts under the prefix: the program, its route helper (under libexec, the
# one part that runs as root), a desktop entry, the icon (SVG and PNG sizes) and the manual page;
# and the polkit action that lets pkexec start the helper, in the one folder that polkitd reads,
# outside the prefix unless it is /usr (cmake/InstallCheck.cmake checks first that all of it can
# be written, and that the build is complete).
#
# The desktop entry names the installed program by its full path, the polkit action the installed
# helper, and polkit compares that path exactly. The paths are only known at install time (`cmake
# --install --prefix` and CPack choose their own prefix), so these two files are written then, by
# cmake/InstallPrograms.cmake.
include(GNUInstallDirs)

set(KORVEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)

# Every folder the install makes is 0755 whatever the umask: the route helper's folder may be
# written by root alone (cmake/InstallTrustedPath.cmake), and the others as Debian's are.
set(KORVEL_FOLDER_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${KORVEL_FOLDER_PERMISSIONS})

install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds it at this place relative to its own folder (src/programs/linux).
install(TARGETS korvel-route-helper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/korvel)

# The PNGs are the ones the window uses (rendered once from the SVG, see res/korvel.qrc), so the
# menu shows the same pixels as the title bar, and installing needs no SVG renderer.
install(FILES ${PROJECT_SOURCE_DIR}/res/korvel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
file(GLOB KORVEL_ICON_PNGS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/korvel-*.png)
foreach(png IN LISTS KORVEL_ICON_PNGS)
  get_filename_component(name ${png} NAME_WE)
  string(REGEX REPLACE "^korvel-([0-9]+)$" "\\1" size ${name})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME korvel.png)
endforeach()

# The manual page, compressed as Debian ships them; -n keeps the archive free of a time stamp.
set(KORVEL_VERSION ${PROJECT_VERSION})
configure_file(${KORVEL_PACKAGING_DIR}/korvel.1.in ${PROJECT_BINARY_DIR}/packaging/korvel.1 @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/korvel.1.gz
  COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/packaging/korvel.1
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/korvel.1
  COMMENT "Compressing the manual page")
add_custom_target(korvel_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/korvel.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/korvel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Files that name the installed program, written with the prefix of this install.
install(CODE "
  set(KORVEL_PACKAGING_DIR \"${KORVEL_PACKAGING_DIR}\")
  set(KORVEL_STAGING_DIR \"${PROJECT_BINARY_DIR}/packaging/install-time\")
  set(KORVEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KORVEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(KORVEL_POLKIT_ACTIONS_DIR \"${KORVEL_POLKIT_ACTIONS_DIR}\")
  set(KORVEL_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallPrograms.cmake)

# The way back: `sudo cmake -P build/uninstall.cmake` (or the uninstall target) removes what the
# last install of this build put in place, the polkit action included.
configure_file(${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake.in ${PROJECT_BINARY_DIR}/uninstall.cmake
               @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${PROJECT_BINARY_DIR}/uninstall.cmake
                  COMMENT "Removing what the last install of this build put in place")
