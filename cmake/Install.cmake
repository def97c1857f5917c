# What `cmake --install` puts under the prefix: the program, a launcher that starts it with
# administrator rights through pkexec, a desktop entry, the icon (SVG and PNG sizes) and the
# manual page; and the polkit action that allows the launcher's start, in the one folder that
# polkitd reads, outside the prefix unless it is /usr (cmake/InstallCheck.cmake checks first
# that all of it can be written, and that the build is complete).
#
# The launcher, the desktop entry and the polkit action name the installed program by its full
# path, and polkit compares that path exactly. The path is only known at install time (`cmake
# --install --prefix` and CPack choose their own prefix), so these three files are written then,
# by cmake/InstallLaunchers.cmake.
include(GNUInstallDirs)

set(KORVEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallLaunchers.cmake)
