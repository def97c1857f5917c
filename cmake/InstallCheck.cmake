# The first install rule: checks, before anything is copied, that this install can finish, so
# that a failing `cmake --install` leaves no half-installed Korvel behind. It refuses when the
# build is not complete (a file that the install copies is not built yet: `cmake --build BUILD`
# builds them all), or when a place it writes to cannot be written: the prefix, and the folder
# that polkitd reads actions from, which lies outside every prefix but /usr.
#
# Included from the top-level CMakeLists.txt before any subdirectory, so that this rule comes
# before every other (install rules run in the order they were declared).
include_guard(GLOBAL)
include(GNUInstallDirs)

# Where polkitd reads the actions of programs that it may start: Debian's polkitd reads only this
# folder, whatever prefix a program is installed under.
set(KORVEL_POLKIT_ACTIONS_DIR /usr/share/polkit-1/actions)

install(CODE "
  set(KORVEL_BUILD_DIR \"${PROJECT_BINARY_DIR}\")
  set(KORVEL_POLKIT_ACTIONS_DIR \"${KORVEL_POLKIT_ACTIONS_DIR}\")
  set(KORVEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(KORVEL_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
  set(KORVEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallPreflight.cmake\")
")
