# Run by `cmake --install` (and CPack), when the prefix is known: writes the desktop entry, which
# names the installed program by its full path, and the polkit action, which names the installed
# route helper by its own, and installs them. Each file gets the path in its own quoting, so that
# a prefix with quotes, blanks or markup still makes a valid desktop entry and well-formed XML. A
# prefix that no quoting can carry (a line break, or a % for the desktop menus) has been refused
# before (cmake/InstallPreflight.cmake).
#
# Set before it runs: KORVEL_PACKAGING_DIR, KORVEL_STAGING_DIR, KORVEL_BINDIR, KORVEL_DATADIR,
# KORVEL_LIBEXECDIR, KORVEL_POLKIT_ACTIONS_DIR.

set(bin_dir "${CMAKE_INSTALL_PREFIX}/${KORVEL_BINDIR}")
set(binary "${bin_dir}/korvel")
set(helper "${CMAKE_INSTALL_PREFIX}/${KORVEL_LIBEXECDIR}/korvel/korvel-route-helper")

# cmake/InstallPreflight.cmake has refused a prefix that these files cannot carry.

# XML text: the five characters that markup gives a meaning, & first.
string(REPLACE "&" "&amp;" KORVEL_HELPER_XML "${helper}")
string(REPLACE "<" "&lt;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE ">" "&gt;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE "\"" "&quot;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")
string(REPLACE "'" "&apos;" KORVEL_HELPER_XML "${KORVEL_HELPER_XML}")

# Desktop entry strings: a backslash is written twice. Exec is a command line first: a path with
# a character that such command lines reserve is one double-quoted argument, in which \, ", `
# and $ take a backslash; the string escape then applies on top.
function(korvel_desktop_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set(argument "${binary}")
if(argument MATCHES "[ \"'<>~|&;$*?#()`\\]")
  foreach(character "\\" "\"" "`" "$")
    string(REPLACE "${character}" "\\${character}" argument "${argument}")
  endforeach()
  set(argument "\"${argument}\"")
endif()
korvel_desktop_string("${argument}" KORVEL_BINARY_DESKTOP_EXEC)
korvel_desktop_string("${binary}" KORVEL_BINARY_DESKTOP)

# Each install stages in a folder of its own, so that installs to several places at once (the
# package and a plain install, say) do not write each other's files.
string(MD5 install_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${KORVEL_STAGING_DIR}/${install_key}")
configure_file("${KORVEL_PACKAGING_DIR}/korvel.desktop.in" "${staging}/korvel.desktop" @ONLY)
file(INSTALL "${staging}/korvel.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${KORVEL_DATADIR}/applications")

# Every polkit action goes where polkitd reads it, whatever the prefix (cmake/InstallCheck.cmake
# has made sure that it can be written).
file(GLOB actions "${KORVEL_PACKAGING_DIR}/*.policy.in")
foreach(action IN LISTS actions)
  get_filename_component(name "${action}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  configure_file("${action}" "${staging}/${name}" @ONLY)
  file(INSTALL "${staging}/${name}" DESTINATION "${KORVEL_POLKIT_ACTIONS_DIR}")
endforeach()
